#include "catalogue/text_rules.h"

#include "common/glib_string.h"
#include "common/number_text.h"

#include <algorithm>
#include <glib/gi18n.h>

namespace quillon::catalogue {

Glib::ustring
cut_name(const Glib::ustring& name)
{
  Glib::ustring result = name;
  if (result.size() > 25) {
    const auto dash = result.find(" - ");
    if (dash != Glib::ustring::npos)
      result.erase(dash);
  }
  return result;
}

Glib::ustring
scan_name(const Glib::ustring& name)
{
  Glib::ustring result = cut_name(name);
  return result.empty() ? name : result;
}

PortLabels
PortLabels::translated()
{
  return { _("\nAudio Inputs: "),
           _("\nAudio Outputs: "),
           _("\nMidi Inputs: "),
           _("\nMidi Outputs: ") };
}

Glib::ustring
port_summary_text(const PortCounts& counts, const PortLabels& labels)
{
  Glib::ustring text;
  const auto line = [&text](const Glib::ustring& label, std::uint32_t count) {
    if (count != 0) {
      text += label;
      text += number_text(count);
    }
  };
  line(labels.audio_inputs, counts.audio_inputs);
  line(labels.audio_outputs, counts.audio_outputs);
  line(labels.midi_inputs, counts.midi_inputs);
  line(labels.midi_outputs, counts.midi_outputs);
  return text;
}

Glib::ustring
port_summary_text(const PortCounts& counts)
{
  return port_summary_text(counts, PortLabels::translated());
}

Glib::ustring
tooltip_text(const Glib::ustring& class_label,
             const std::optional<Glib::ustring>& author,
             const Glib::ustring& by,
             const Glib::ustring& port_summary)
{
  Glib::ustring text = class_label;
  if (author) {
    text += by;
    text += *author;
  }
  text += port_summary;
  return text;
}

Glib::ustring
cut_name_tooltip_text(const Glib::ustring& name, const Glib::ustring& tooltip)
{
  Glib::ustring text = name;
  text += '\n';
  text += tooltip;
  return text;
}

std::string
lowered(const Glib::ustring& text)
{
  std::string result = taken_string(g_utf8_strdown(text.data(), text.bytes()));
  // A capital sigma lowers to final sigma at the end of a word and to
  // sigma elsewhere, so a name lowered alone ("ηχος") would differ from the
  // same name lowered with the class label joined after it ("ηχοσdelay"),
  // and searching for it would miss the plugin. Both forms are one letter
  // to the search: final sigma becomes sigma. The lead byte of U+03C2
  // never occurs inside another character, so the byte search is exact.
  static constexpr char final_sigma[] = "\xcf\x82";
  for (auto at = result.find(final_sigma); at != std::string::npos;
       at = result.find(final_sigma, at + 2))
    result[at + 1] = '\x83';
  return result;
}

namespace {

/// The compatibility decomposition of `text` without its combining marks.
std::string
without_marks(const std::string& text)
{
  const GlibString decomposed(
    g_utf8_normalize(text.data(), gssize(text.size()), G_NORMALIZE_ALL));
  if (!decomposed)
    return text;
  std::string result;
  result.reserve(text.size());
  // The pointer is not const: g_utf8_next_char casts its result to char*.
  for (gchar* at = decomposed.get(); *at; at = g_utf8_next_char(at))
    if (!g_unichar_ismark(g_utf8_get_char(at)))
      result.append(at, std::size_t(g_utf8_next_char(at) - at));
  return result;
}

} // namespace

std::string
folded(const Glib::ustring& text)
{
  // Most plugin texts are ASCII, which has no marks to drop: lower-cased
  // byte by byte, a catalogue of 20,000 plugins folds in a few
  // milliseconds.
  const std::string& bytes = text.raw();
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    std::string result(bytes);
    for (char& c : result)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return result;
  }
  // Lowering may give letters that decompose ("İ" lowers to "i" and a
  // combining dot), and decomposing capitals ("ℌ" is "H"): both again until
  // nothing changes, so that a folded text folds to itself.
  std::string result = without_marks(lowered(text));
  for (int round = 0; round < 3; ++round) {
    std::string again = without_marks(lowered(Glib::ustring(result)));
    if (again == result)
      break;
    result = std::move(again);
  }
  return result;
}

std::string
match_text(const Glib::ustring& name,
           const Glib::ustring& class_label,
           const Glib::ustring& uri,
           const Glib::ustring& maker)
{
  // A line feed never is in a search word: no word matches across it.
  std::string text = folded(name + class_label + uri);
  if (!maker.empty())
    text += '\n' + folded(maker);
  return text;
}

std::vector<std::string>
search_words(const Glib::ustring& text)
{
  std::vector<std::string> words;
  Glib::ustring word;
  const auto keep = [&words, &word] {
    // A word of marks alone folds to nothing: it asks for nothing.
    std::string folded_word = folded(word);
    if (!folded_word.empty())
      words.push_back(std::move(folded_word));
    word.clear();
  };
  for (const gunichar c : text) {
    if (g_unichar_isspace(c))
      keep();
    else
      word += c;
  }
  keep();
  return words;
}

bool
search_matches(const std::string& folded_match_text,
               const std::vector<std::string>& folded_words)
{
  // Both texts are valid UTF-8, so a byte match always starts on a
  // character boundary: this finds exactly what a character search finds.
  for (const std::string& word : folded_words)
    if (folded_match_text.find(word) == std::string::npos)
      return false;
  return true;
}

Glib::ustring
tray_text(int valid_count, int invalid_count, const Glib::ustring& invalid_uris)
{
  Glib::ustring text = number_text(valid_count);
  text += _(" valid plugins installed\n");
  text += number_text(invalid_count);
  text += _(" invalid plugins found");
  text += invalid_uris;
  return text;
}

} // namespace quillon::catalogue
