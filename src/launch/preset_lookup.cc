#include "launch/preset_lookup.h"

#include "common/diagnostics.h"
#include "common/lilv_ptr.h"
#include "common/utf8_text.h"
#include "launch/state_text.h"
#include "launch/urid_table.h"

#include <glib/gi18n.h>
#include <lv2/presets/presets.h>

namespace quillon::launch {

namespace {

std::string
text_of(const LilvNode* node)
{
  const char* text = node ? lilv_node_as_string(node) : nullptr;
  return text ? text : "";
}

} // namespace

std::vector<PresetEntry>
find_presets(LilvWorld* world, const LilvPlugin* plugin)
{
  std::vector<PresetEntry> presets;
  const NodePtr preset_class(lilv_new_uri(world, LV2_PRESETS__Preset));
  const NodePtr label_predicate(
    lilv_new_uri(world, "http://www.w3.org/2000/01/rdf-schema#label"));
  const NodesPtr related(lilv_plugin_get_related(plugin, preset_class.get()));
  if (!related)
    return presets;

  LILV_FOREACH(nodes, i, related.get())
  {
    const LilvNode* preset = lilv_nodes_get(related.get(), i);
    // A failed load is reported by lilv; the labels may still be known.
    lilv_world_load_resource(world, preset);
    const NodesPtr labels(
      lilv_world_find_nodes(world, preset, label_predicate.get(), nullptr));
    if (!labels || lilv_nodes_size(labels.get()) == 0) {
      diagnostic(_("Preset <%s> has no rdfs:label\n"),
                 lilv_node_as_string(preset));
      continue;
    }
    // The label is shown and sorted by the toolkit, so it must be valid
    // UTF-8 and of a length a menu can show; the URI must stay as lilv has
    // it, to find the preset again.
    const LilvNode* label = lilv_nodes_get_first(labels.get());
    presets.push_back(
      { shown_text(label ? lilv_node_as_string(label) : nullptr).raw(),
        text_of(preset) });
  }
  return presets;
}

std::optional<std::string>
preset_state_text(LilvWorld* world,
                  const std::string& uri,
                  const std::string& label)
{
  LV2_URID_Map map{ nullptr, urid_map };
  LV2_URID_Unmap unmap{ nullptr, urid_unmap };
  const NodePtr node(lilv_new_uri(world, uri.c_str()));
  const StatePtr state(node ? lilv_state_new_from_world(world, &map, node.get())
                            : nullptr);
  if (!state) {
    diagnostic(_("Preset <%s> has no state\n"), uri.c_str());
    return std::nullopt;
  }
  lilv_state_set_label(state.get(), label.c_str());
  const StringPtr serialised(lilv_state_to_string(
    world, &map, &unmap, state.get(), uri.c_str(), nullptr));
  if (!serialised) {
    diagnostic(_("Preset <%s> gave no state text\n"), uri.c_str());
    return std::nullopt;
  }
  return empty_first_iri(serialised.get());
}

} // namespace quillon::launch
