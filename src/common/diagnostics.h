#pragma once

namespace quillon {

/// Writes one diagnostic to standard error. The format is passed through
/// gettext by the caller: diagnostic(_("... %s\n"), text).
void
diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// From now on diagnostic() writes nothing: for a helper process whose
/// parent reports the same findings itself.
void
silence_diagnostics();

} // namespace quillon
