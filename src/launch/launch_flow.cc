// A launch from the menu: the checks before a host starts (the audio
// server, and how the host takes a preset), the start, and what the user
// is told while it starts and when it fails.

#include "common/diagnostics.h"
#include "common/utf8_text.h"
#include "launch/commands.h"
#include "launch/host_search.h"
#include "launch/host_windows.h"
#include "launch/jack_probe.h"
#include "launch/preset_list.h"

#include <glib/gi18n.h>
#include <glibmm/main.h>

namespace quillon {

namespace {

/// How long a host may take to print its help.
constexpr int help_timeout_ms = 5000;
/// How often the first windows of starting hosts are looked for.
constexpr unsigned window_watch_ms = 100;

} // namespace

bool
PresetList::host_chosen()
{
  // Any non-empty host command counts as chosen.
  if (!interpreter.empty())
    return true;
  diagnostic(_("quillon: no LV2 host of the jalv family was found in PATH; "
               "Debian's package jalv provides one\n"));
  messages.show(_("No LV2 host found"),
                _("No LV2 host of the jalv family (jalv, jalv.gtk3, "
                  "jalv.qt5, ...) was found in PATH, so the plugin cannot "
                  "be started.\n\nOn Debian, the package \u201cjalv\u201d "
                  "provides one: sudo apt install jalv"));
  return false;
}

std::string
PresetList::launch_text(const std::string& plugin, const std::string& preset)
{
  // Example, untranslated: plugin "Reverb" with preset "Hall" gives "Reverb with the preset
  // “Hall”"; an empty preset (Default) gives just "Reverb".
  if (preset.empty())
    return plugin;
  return Glib::ustring::compose(
           _("%1 with the preset \u201c%2\u201d"), plugin, preset)
    .raw();
}

void
PresetList::launch(const std::string& tail,
                   const std::string& plugin,
                   const std::string& preset)
{
  if (!host_chosen() || !launch::shell_available())
    return;
  // The Launch lives in launches until proceed() takes it out; list nodes do not move, so the raw
  // pointer captured by the probe callbacks stays valid until then.
  auto request = std::make_unique<Launch>();
  Launch* current = request.get();
  current->interpreter = interpreter.raw();
  current->tail = tail;
  current->plugin = plugin;
  current->preset = preset;
  launches.push_back(std::move(request));
  // launches is no longer empty, so the pointer turns busy now, before any probe has answered.
  update_busy();

  // A Default launch needs no state argument and waits only for the JACK probe.
  if (!preset.empty())
    learn_state_argument(*current);
  // Both checks end in proceed(), and whichever finishes first returns early there until the other
  // has set its value. learn_state_argument may already have set the state argument synchronously,
  // from the cache or when the program is missing.
  current->jack_probe = launch::start_jack_probe([this, current](bool answers) {
    current->jack_answers = answers;
    proceed(current);
  });
}

void
PresetList::learn_state_argument(Launch& request)
{
  const std::optional<launch::ProgramStamp> stamp =
    launch::stamp_program(launch::host_program(request.interpreter));
  if (!stamp) {
    // Not there: the shell says so when the launch is tried.
    request.state_argument = launch::StateArgument::load_option;
    return;
  }
  // A cache hit for this program's stamp skips the help probe.
  if (const auto known = host_kinds.find(*stamp)) {
    request.state_argument = known;
    return;
  }
  // Without a display, so that no window appears, and never starting a
  // JACK server. A Qt host gets a platform that needs no display, so that
  // it comes as far as its parser: 1.6 takes "--help" for a plugin there,
  // later versions print their help.
  Launch* current = &request;
  request.help_probe = std::make_unique<launch::BoundedRun>(
    launch::help_command(stamp->path),
    launch::changed_environment({ "DISPLAY",
                                  "WAYLAND_DISPLAY",
                                  "QT_QPA_PLATFORM=offscreen",
                                  "JACK_NO_START_SERVER=1" }),
    help_timeout_ms,
    [this, current, program = *stamp](const launch::RunResult& result) {
      // Only a completed run is stored, so a timeout or a failed start is tried again on the next
      // launch of this program.
      if (result.started && !result.timed_out) {
        current->state_argument =
          launch::state_argument_from_help(result.output);
        host_kinds.store(program, *current->state_argument);
      } else {
        // Nothing learnt: the option jalv has always known.
        current->state_argument = launch::StateArgument::load_option;
      }
      proceed(current);
    });
}

void
PresetList::proceed(Launch* request)
{
  // Waits while the JACK answer is unknown, or while a preset's state argument is; a false JACK
  // answer still has a value and goes on.
  if (!request->jack_answers ||
      (!request->preset.empty() && !request->state_argument))
    return;
  // Takes ownership out of launches, so the busy state no longer counts this launch; the idle
  // lambda below keeps the Launch alive, so request stays valid for the rest of this call.
  std::unique_ptr<Launch> done;
  for (auto owned = launches.begin(); owned != launches.end(); ++owned) {
    if (owned->get() == request) {
      done = std::move(*owned);
      launches.erase(owned);
      break;
    }
  }
  // The probes' own state goes once their handlers have returned.
  Glib::signal_idle().connect_once(
    [kept = std::shared_ptr<Launch>(std::move(done))] {});

  // The probe's answer is written into facts before the audio setup is decided.
  launch::AudioFacts facts = launch::local_audio_facts();
  facts.jack_answers = *request->jack_answers;
  const launch::AudioSetup setup = launch::decide_audio(facts);
  const std::string what = launch_text(request->plugin, request->preset);
  if (!launch::can_start(setup)) {
    report_audio(setup, what);
  } else if (!request->preset.empty() &&
             request->state_argument == launch::StateArgument::none) {
    report_no_state(request->interpreter, what);
  } else {
    const std::string command =
      request->preset.empty()
        ? launch::launch_command(request->interpreter, request->tail)
        : launch::preset_command(request->interpreter,
                                 request->tail,
                                 state_path,
                                 *request->state_argument);
    // The job runs in the background, watched, so that a host that fails
    // at once does not look like a launch that worked.
    hosts.start(launch::foreground_command(command),
                request->interpreter,
                what,
                launch::host_environment_changes(setup, facts));
  }
  // Runs after the launch left the list and after hosts.start, so busy reflects any newly started
  // host that has not settled.
  update_busy();
}

void
PresetList::report_audio(launch::AudioSetup setup, const std::string& what)
{
  // The dialog gets valid UTF-8; the diagnostic keeps the raw bytes.
  const Glib::ustring plugin = valid_text(what.c_str());
  if (setup == launch::AudioSetup::pipewire_without_jack) {
    diagnostic(_("quillon: not starting %s: PipeWire runs, but its JACK "
                 "library is not installed (package pipewire-jack)\n"),
               what.c_str());
    messages.show(
      _("PipeWire's JACK support is missing"),
      Glib::ustring::compose(
        _("%1 was not started. The jalv hosts play through JACK, and on "
          "this desktop JACK programs run on PipeWire through PipeWire's "
          "JACK library, which is not installed.\n\nOn Debian, the package "
          "\u201cpipewire-jack\u201d provides it: sudo apt install "
          "pipewire-jack"),
        plugin));
    return;
  }
  diagnostic(_("quillon: not starting %s: no audio server runs (neither "
               "PipeWire nor JACK)\n"),
             what.c_str());
  messages.show(
    _("No audio server is running"),
    Glib::ustring::compose(
      _("%1 was not started: the jalv hosts need a sound server to play "
        "through, and neither PipeWire nor a JACK server runs for you.\n\n"
        "Start your desktop's sound server (PipeWire: systemctl --user "
        "start pipewire), or a JACK server (for instance with QjackCtl), "
        "then start the plugin again."),
      plugin));
}

void
PresetList::report_no_state(const std::string& host, const std::string& what)
{
  // Chosen from the drop-down's hosts, never the host that was refused.
  const std::string other = launch::host_for_presets(hosts_found, host);
  diagnostic(_("quillon: not starting %s: the host \"%s\" cannot load a "
               "preset\n"),
             what.c_str(),
             host.c_str());
  // When no other preset-capable host is in the drop-down, the advice names the package instead.
  Glib::ustring advice =
    other.empty()
      ? Glib::ustring(_("The hosts jalv.gtk3 and jalv (package "
                        "\u201cjalv\u201d) load presets."))
      : Glib::ustring::compose(_("Choose \u201c%1\u201d in the host "
                                 "drop-down: it loads presets."),
                               valid_text(other.c_str()));
  messages.show(
    Glib::ustring::compose(_("\u201c%1\u201d cannot load presets"),
                           valid_text(host.c_str())),
    Glib::ustring::compose(
      _("This host starts a plugin with its default values only, so %1 "
        "was not started."),
      valid_text(what.c_str())) +
      "\n\n" + advice);
}

void
PresetList::report_failure(const launch::HostFailure& failure)
{
  const std::string status = launch::status_text(failure.wait_status);
  diagnostic(_("quillon: the host \"%s\" failed to start %s: %s\n"),
             failure.host.c_str(),
             failure.plugin.c_str(),
             status.c_str());
  const Glib::ustring primary =
    Glib::ustring::compose(_("The host \u201c%1\u201d could not start %2"),
                           valid_text(failure.host.c_str()),
                           valid_text(failure.plugin.c_str()));
  const Glib::ustring output = valid_text(failure.output.c_str());
  Glib::ustring secondary;
  const std::string cause = launch::cause_sentence(failure.cause);
  // A known cause comes first, then the status, then the host's output.
  if (!cause.empty())
    secondary = Glib::ustring(cause) + "\n\n";
  secondary += Glib::ustring::compose(_("It ended soon after its start: %1."),
                                      Glib::ustring(status));
  if (output.empty())
    secondary += "\n\n" + Glib::ustring(_("It printed nothing."));
  else
    secondary += "\n\n" + Glib::ustring(_("Its last words:")) + "\n" + output;
  messages.show(primary, secondary);
  // Re-evaluates the pointer once the failure is shown.
  update_busy();
}

void
PresetList::update_busy()
{
  const bool settling = !hosts.unsettled().empty();
  // The timeout is started only once; it disconnects itself by returning false when no host is
  // left unsettled, which lets a later call start it again.
  if (settling && !window_watch.connected())
    window_watch = Glib::signal_timeout().connect(
      sigc::mem_fun(*this, &PresetList::look_for_host_windows),
      window_watch_ms);
  const bool now_busy = settling || !launches.empty();
  // busy_handler hears only changes, not every call.
  if (now_busy == busy)
    return;
  busy = now_busy;
  if (busy_handler)
    busy_handler(busy);
}

bool
PresetList::look_for_host_windows()
{
  // Polled every window_watch_ms while hosts are unsettled; a host is settled as soon as a window
  // of its session appears.
  for (const pid_t pid : hosts.unsettled())
    if (launch::host_window_shown(pid))
      hosts.settle(pid);
  // settle() has updated the pointer; the watch ends with the last host.
  return !hosts.unsettled().empty();
}

} // namespace quillon
