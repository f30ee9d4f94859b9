/*
 * Turns C strings from outside into valid UTF-8 for showing and comparing: invalid bytes are
 * replaced, control characters become blanks, and the length is capped.
 */
#include "common/utf8_text.h"

#include "common/glib_string.h"

#include <glib.h>

namespace quillon {

Glib::ustring
valid_text(const char* text)
{
  if (!text)
    return Glib::ustring();
  if (g_utf8_validate(text, -1, nullptr))
    return Glib::ustring(text);
  return taken_string(g_utf8_make_valid(text, -1));
}

Glib::ustring
shown_text(const char* text)
{
  std::string shown;
  if (!text)
    return shown;
  std::size_t characters = 0;
  for (const char* at = text; *at;) {
    // The cap is checked before the next character is read, so "…" is added only when text remains
    // after 300 characters.
    if (characters == shown_text_length) {
      shown += "\u2026";
      break;
    }
    const gunichar c = g_utf8_get_char_validated(at, -1);
    // -1 and -2 mark an invalid or incomplete sequence: one U+FFFD replaces a single byte, and the
    // scan resumes at the next.
    if (c == gunichar(-1) || c == gunichar(-2)) {
      shown += "\ufffd";
      ++at;
    } else {
      const auto length = std::size_t(g_unichar_to_utf8(c, nullptr));
      if (g_unichar_iscntrl(c) || c == 0x2028 || c == 0x2029)
        shown += ' ';
      else
        shown.append(at, length);
      at += length;
    }
    ++characters;
  }
  return shown;
}

std::string
collation_key(const Glib::ustring& text)
{
  return taken_string(g_utf8_collate_key(text.data(), text.bytes()));
}

} // namespace quillon
