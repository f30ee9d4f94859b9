#pragma once

// Which audio server a host is started for. Debian's jalv is a JACK
// program: it plays through a JACK server, or through PipeWire when it
// is started with PipeWire's JACK library, as pw-jack does.

#include <string>
#include <vector>

namespace quillon::launch {

/// What was found before a launch.
struct AudioFacts
{
  /// A JACK client of the system's default libjack could connect.
  bool jack_answers = false;
  /// PipeWire's socket of this user takes connections.
  bool pipewire_runs = false;
  /// The directory of PipeWire's libjack; empty when it is not installed.
  std::string pipewire_jack_dir;
  /// The user set up JACK's own start on demand (~/.jackdrc).
  bool jack_autostart = false;
};

enum class AudioSetup
{
  jack,                  ///< start the host as it is
  pipewire,              ///< start it with PipeWire's libjack
  pipewire_without_jack, ///< PipeWire runs, its libjack is missing
  jack_on_demand,        ///< libjack starts the user's JACK server itself
  none                   ///< nothing to play through
};

AudioSetup
decide_audio(const AudioFacts& facts);

/// Whether a host can be started for the set-up.
inline bool
can_start(AudioSetup setup)
{
  return setup == AudioSetup::jack || setup == AudioSetup::pipewire ||
         setup == AudioSetup::jack_on_demand;
}

/// The environment changes ("NAME=value") a host gets for the set-up.
/// While PipeWire runs no JACK server is started behind the user's back.
std::vector<std::string>
host_environment_changes(AudioSetup setup, const AudioFacts& facts);

/// The socket PipeWire's clients connect to: $PIPEWIRE_REMOTE (a name in
/// the runtime directory, or an absolute path), else "pipewire-0", in
/// $PIPEWIRE_RUNTIME_DIR or $XDG_RUNTIME_DIR. Empty when no directory is
/// known.
std::string
pipewire_socket_path();

/// Whether a server takes connections on the Unix socket `path`; never
/// blocks.
bool
socket_answers(const std::string& path);

/// The first of `candidates` that holds libjack.so.0; empty when none does.
std::string
find_library_dir(const std::vector<std::string>& candidates);

/// Where distributions put PipeWire's libjack, this system's first.
std::vector<std::string>
pipewire_jack_dirs();

/// The facts that need no JACK client: PipeWire, its libjack, ~/.jackdrc.
AudioFacts
local_audio_facts();

} // namespace quillon::launch
