#pragma once

// Texts taken from files and other programs, made safe to show, compare
// and keep: the plugin list and the mark files read them alike.

#include <cstddef>
#include <glibmm/ustring.h>
#include <string>

namespace quillon {

/// Text from a C string that may be null or not valid UTF-8: null gives the
/// empty text, invalid sequences are replaced so that every later ustring
/// operation is safe.
Glib::ustring
valid_text(const char* text);

/// The longest text taken from a bundle that is shown, in characters.
constexpr std::size_t shown_text_length = 300;

/// A text from a bundle as it may be shown, searched and kept: valid_text(),
/// with control characters (line feeds, tabs) as blanks, and cut after
/// shown_text_length characters with "…". Reads no further into `text`
/// than the cut.
Glib::ustring
shown_text(const char* text);

/// The collation key under which two texts are equal exactly when
/// Glib::ustring::compare gives 0. The text must be valid UTF-8.
std::string
collation_key(const Glib::ustring& text);

} // namespace quillon
