// The all/favourites/blacklist views and the search, which narrows the
// view that is shown.

#include "app/plugin_list.h"
#include "marks/mark_set.h"

#include <gdkmm/color.h>
#include <glib/gi18n.h>

namespace quillon {

// Rebuilds the view's rows from the catalogue, asking the filter about each named entry with its
// favourite and blacklist marks. Unnamed entries never reach any view. Both mark sets are built
// once per fill, so each entry costs one lookup in each set.
template<typename Filter>
void
LV2PluginList::fill_view(Filter passes)
{
  RowFill fill(*this, RowNames::view);
  const marks::MarkSet favorite_set(favorites);
  const marks::MarkSet blacklist_set(blacklist);
  for (const auto& entry : catalogue.entries()) {
    if (!entry.named)
      continue;
    const bool favorite = favorite_set.contains_key(entry.uri_key);
    const bool blacklisted = blacklist_set.contains_key(entry.uri_key);
    if (passes(entry, favorite, blacklisted))
      fill.add(entry, favorite, blacklisted);
  }
  fill.commit();
}

void
LV2PluginList::show_search_result()
{
  Gtk::Entry* field = search_combo.get_entry();
  // An empty search is never tinted, even over an empty view, and any shown row clears the tint.
  if (search_words.empty() || !list_store->children().empty()) {
    field->unset_base(Gtk::STATE_NORMAL);
    field->set_tooltip_text("");
    return;
  }
  // Tinted as GTK programs mark a search that found nothing.
  field->modify_base(Gtk::STATE_NORMAL, Gdk::Color("#ffd0d0"));
  field->set_tooltip_text(_("No plugin of this view matches"));
}

void
LV2PluginList::on_fav_toggled()
{
  const bool favorites_only = fav_button.get_active();
  fill_view([this, favorites_only](const catalogue::PluginEntry& entry,
                                   bool favorite,
                                   bool blacklisted) {
    // Blacklisted entries never show here. With the button off, every other entry that all search
    // words match passes.
    return !blacklisted && (favorite || !favorites_only) &&
           catalogue::search_matches(entry.match_text, search_words);
  });
  show_search_result();
  if (favorites_only) {
    fav_button.set_label(_(" _All "));
    // The two views exclude each other. The blacklist button is turned off with bl_connection
    // blocked, so the change does not run that connection's handler and refill the list a second
    // time.
    if (bl_button.get_active()) {
      bl_connection.block();
      bl_button.set_active(false);
      bl_button.set_label(_("_BL."));
      bl_connection.unblock();
    }
  } else {
    fav_button.set_label(_("_Fav."));
  }
}

void
LV2PluginList::on_bl_toggled()
{
  const bool blacklisted_only = bl_button.get_active();
  fill_view([this, blacklisted_only](
              const catalogue::PluginEntry& entry, bool, bool blacklisted) {
    // Off, this shows exactly the entries not blacklisted, favourites included; on, it shows only
    // the blacklisted ones.
    return blacklisted == blacklisted_only &&
           catalogue::search_matches(entry.match_text, search_words);
  });
  show_search_result();
  if (blacklisted_only) {
    bl_button.set_label(_(" _All "));
    if (fav_button.get_active()) {
      fav_connection.block();
      fav_button.set_active(false);
      fav_button.set_label(_("_Fav."));
      fav_connection.unblock();
    }
  } else {
    bl_button.set_label(_("_BL."));
  }
}

void
LV2PluginList::on_search_changed()
{
  // The flag is cleared as it is used, so it drops one change only; the next edit searches again.
  if (skip_search) {
    skip_search = false;
    return;
  }
  search_text = search_combo.get_entry()->get_text();
  search_words = catalogue::search_words(search_text);
  fill_search();
}

void
LV2PluginList::fill_search()
{
  // The view that is shown, narrowed to what the field's words find.
  if (fav_button.get_active())
    on_fav_toggled();
  else
    on_bl_toggled();
}

} // namespace quillon
