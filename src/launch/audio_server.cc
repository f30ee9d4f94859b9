/*
 * Works out which audio server a host is started for and what environment it needs.
 * local_audio_facts probes the PipeWire socket, looks for PipeWire's libjack and checks for
 * ~/.jackdrc; it leaves jack_answers at false. decide_audio turns those facts into an AudioSetup,
 * and host_environment_changes turns that set-up into "NAME=value" strings.
 */
#include "launch/audio_server.h"

#include "common/posix_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillon::launch {

AudioSetup
decide_audio(const AudioFacts& facts)
{
  // The checks run in a fixed order of precedence: a JACK server that answers wins even while
  // PipeWire runs, and ~/.jackdrc counts only when neither answers.
  if (facts.jack_answers)
    return AudioSetup::jack;
  if (facts.pipewire_runs)
    return facts.pipewire_jack_dir.empty() ? AudioSetup::pipewire_without_jack
                                           : AudioSetup::pipewire;
  return facts.jack_autostart ? AudioSetup::jack_on_demand : AudioSetup::none;
}

std::vector<std::string>
host_environment_changes(AudioSetup setup, const AudioFacts& facts)
{
  std::vector<std::string> changes;
  if (setup == AudioSetup::pipewire) {
    // As pw-jack does: PipeWire's libjack is found before the system's.
    const char* old = std::getenv("LD_LIBRARY_PATH");
    // For example, the directory "/usr/lib64/pipewire-0.3/jack" with LD_LIBRARY_PATH "/opt/lib"
    // gives "/usr/lib64/pipewire-0.3/jack:/opt/lib"; an unset or empty old value adds no colon.
    std::string path = facts.pipewire_jack_dir;
    if (old && *old)
      path += std::string(":") + old;
    changes.push_back("LD_LIBRARY_PATH=" + path);
  }
  // This is also set for pipewire_without_jack and for jack whenever PipeWire's socket answered.
  if (facts.pipewire_runs || setup == AudioSetup::pipewire)
    changes.emplace_back("JACK_NO_START_SERVER=1");
  return changes;
}

std::string
pipewire_socket_path()
{
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  const std::string name = remote && *remote ? remote : "pipewire-0";
  // A relative name with neither directory set gives an empty path, which socket_answers then
  // reports as not answering.
  if (name[0] == '/')
    return name;
  for (const char* variable : { "PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR" }) {
    const char* dir = std::getenv(variable);
    if (dir && dir[0] == '/')
      return std::string(dir) + "/" + name;
  }
  return {};
}

bool
socket_answers(const std::string& path)
{
  sockaddr_un address{};
  // The path plus its terminating NUL must fit in sun_path, so a path of exactly sizeof sun_path
  // bytes is refused; the memcpy below copies that NUL too.
  if (path.empty() || path.size() >= sizeof address.sun_path)
    return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const FileDescriptor fd(
    socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd)
    return false;
  // A listening server accepts at once or has its backlog full (EAGAIN);
  // a socket file left by a dead one refuses.
  const int connected = connect(
    fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // errno is read only when connect failed, because the first test short-circuits.
  return connected == 0 || errno == EAGAIN;
}

std::string
find_library_dir(const std::vector<std::string>& candidates)
{
  for (const std::string& dir : candidates) {
    struct stat status
    {};
    // stat follows symbolic links, so a link to a regular libjack.so.0 counts as found.
    if (stat((dir + "/libjack.so.0").c_str(), &status) == 0 &&
        S_ISREG(status.st_mode))
      return dir;
  }
  return {};
}

std::vector<std::string>
pipewire_jack_dirs()
{
  return {
#ifdef QUILLON_LIBRARY_ARCHITECTURE
    "/usr/lib/" QUILLON_LIBRARY_ARCHITECTURE "/pipewire-0.3/jack",
#endif
    "/usr/lib64/pipewire-0.3/jack",
    "/usr/lib/pipewire-0.3/jack",
  };
}

AudioFacts
local_audio_facts()
{
  AudioFacts facts;
  facts.pipewire_runs = socket_answers(pipewire_socket_path());
  if (facts.pipewire_runs)
    facts.pipewire_jack_dir = find_library_dir(pipewire_jack_dirs());
  const std::string jackdrc = std::string(g_get_home_dir()) + "/.jackdrc";
  facts.jack_autostart = access(jackdrc.c_str(), R_OK) == 0;
  return facts;
}

} // namespace quillon::launch
