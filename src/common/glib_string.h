#pragma once

// Strings that GLib allocates, freed once with g_free.

#include <glib.h>
#include <memory>
#include <string>

namespace quillon {

struct GlibFree
{
  void operator()(gpointer owned) const { g_free(owned); }
};

/// A string GLib allocated, owned.
using GlibString = std::unique_ptr<gchar, GlibFree>;

/// The text of a string GLib allocated, which is freed; empty for null.
inline std::string
taken_string(gchar* text)
{
  const GlibString owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

} // namespace quillon
