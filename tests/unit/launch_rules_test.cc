// The launch rules that need neither a display nor lilv: command texts and
// quoting, the host list, how hosts take a state, the audio set-up, the
// URI table and the state text.

#include "launch/audio_server.h"
#include "launch/commands.h"
#include "launch/host_kind.h"
#include "launch/host_search.h"
#include "launch/state_text.h"
#include "launch/urid_table.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillon::launch {
namespace {

/// What `sh` prints as the arguments of `printf '<%s>'` followed by `word`.
std::string
shell_arguments(const std::string& word)
{
  // The word is pasted after printf's format unquoted, so sh splits and expands it as in a launch
  // command. Each argument comes back wrapped in < and >: unquoted a b prints <a><b>, while 'a b'
  // prints <a b>.
  const std::string command = "printf '<%s>' " + word;
  // pclose is the deleter, so the pipe is closed and the child waited for on every return.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"),
                                             pclose);
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
    out.append(buffer, n);
  return out;
}

TEST(LaunchCommand, TextsWithAndWithoutPreset)
{
  const std::string uri = "http://calf.sourceforge.net/plugins/Reverb";
  // command_tail is a blank, the URI, then ' & ', so a launch command is the host text placed in
  // front; an empty host leaves the tail alone.
  const std::string tail = command_tail(uri);
  EXPECT_EQ(tail, " " + uri + " & ");
  EXPECT_EQ(launch_command("jalv.gtk", tail), "jalv.gtk " + uri + " & ");
  EXPECT_EQ(launch_command("", tail), " " + uri + " & ");
  // Given only host and tail, preset_command puts -l /tmp/state.ttl before the URI.
  EXPECT_EQ(preset_command("", tail), " -l /tmp/state.ttl " + uri + " & ");
  // The console host runs without reading input, once.
  EXPECT_EQ(launch_command("jalv -s", tail), "jalv -s -i " + uri + " & ");
  // -i is added for the console host, as 'jalv -s' or a path ending in jalv. 'jalv -i' is not
  // given a second -i, and jalv.select gets none.
  EXPECT_EQ(launch_command("/usr/bin/jalv", tail),
            "/usr/bin/jalv -i " + uri + " & ");
  EXPECT_EQ(launch_command("jalv -i", tail), "jalv -i " + uri + " & ");
  EXPECT_EQ(launch_command("jalv.select", tail), "jalv.select " + uri + " & ");
  // jalv 1.6 loads the state with -l; 1.8 and later take it in place of
  // the plugin URI (the state names its plugin), never with -l.
  EXPECT_EQ(preset_command("jalv -s", tail),
            "jalv -s -i -l /tmp/state.ttl " + uri + " & ");
  // With StateArgument::positional the state path takes the URI's place and no -l appears. A path
  // holding a blank is quoted, so 'jalv -s' gets -i '/run/a b.ttl'.
  EXPECT_EQ(preset_command(
              "jalv.gtk3", tail, "/tmp/state.ttl", StateArgument::positional),
            "jalv.gtk3 /tmp/state.ttl & ");
  EXPECT_EQ(
    preset_command("jalv -s", tail, "/run/a b.ttl", StateArgument::positional),
    "jalv -s -i '/run/a b.ttl' & ");
}

TEST(LaunchCommand, OrdinaryUrisKeepTheirExactText)
{
  // URIs of letters, digits and marks such as : / # ~ , + = @ % . _ - pass through shell_word
  // unchanged.
  for (const std::string uri :
       { "http://lsp-plug.in/plugins/lv2/comp_delay_x2_stereo",
         "urn:ardour:a-comp#stereo",
         "http://x42-plugins.com/x42/dpl",
         "http://example.org/~me/p,1+2=3@host%20x:8080/a_b.c-d" })
    EXPECT_EQ(shell_word(uri), uri);
}

TEST(LaunchCommand, HostileUrisReachTheShellAsOneArgument)
{
  // Each planted command would create a file in this fresh directory, so its existence after the
  // loop would show that some URI text ran as a command.
  const std::filesystem::path dir =
    std::filesystem::temp_directory_path() / "quillon-quote-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  const std::string planted = (dir / "pwned").string();

  // Each text holds something the shell acts on (a separator, substitution, pipe, quotes, line
  // feed or glob), or a start or emptiness that shell_word also quotes. Each must change, yet
  // reach printf as one argument with its exact bytes. The empty URI prints <>.
  for (const std::string& uri :
       std::vector<std::string>{ "urn:x;touch$IFS" + planted,
                                 "urn:x$(touch " + planted + ")",
                                 "urn:x`touch " + planted + "`",
                                 "urn:x|touch " + planted,
                                 "urn:x&&touch " + planted,
                                 "urn:it's \"quoted\"\n*",
                                 "-urn:leading-dash",
                                 "1urn:digit",
                                 "" }) {
    EXPECT_NE(shell_word(uri), uri) << uri;
    EXPECT_EQ(shell_arguments(shell_word(uri)), "<" + uri + ">") << uri;
  }
  EXPECT_FALSE(std::filesystem::exists(planted));
  std::filesystem::remove_all(dir);
}

TEST(HostList, EntriesAndTheActiveIndex)
{
  // Entries keep the text's order, and active indexes the preferred host, here jalv.gtk at 1
  // rather than the first line.
  HostList hosts = parse_host_list("jalv -s\njalv.gtk\njalv.qt5\n");
  EXPECT_EQ(hosts.entries,
            (std::vector<std::string>{ "jalv -s", "jalv.gtk", "jalv.qt5" }));
  EXPECT_EQ(hosts.active, 1);

  // The program's own name is skipped without moving the index.
  hosts = parse_host_list("quillon\njalv -s\njalv.gtk");
  EXPECT_EQ(hosts.entries, (std::vector<std::string>{ "jalv -s", "jalv.gtk" }));
  EXPECT_EQ(hosts.active, 1);

  // Blanks are part of a line: "jalv.gtk " is another host, no preference.
  hosts = parse_host_list("jalv.foo\n\njalv.gtk \nquillon \n");
  EXPECT_EQ(
    hosts.entries,
    (std::vector<std::string>{ "jalv.foo", "", "jalv.gtk ", "quillon " }));
  EXPECT_EQ(hosts.active, 0);

  // With no entries, or only the program's own name, active is -1, so callers must check it before
  // indexing entries.
  EXPECT_TRUE(parse_host_list("").entries.empty());
  EXPECT_EQ(parse_host_list("").active, -1);
  EXPECT_EQ(parse_host_list("quillon\n").active, -1);
}

TEST(HostList, IdenticalLinesAreOfferedOnceAtTheirFirstPlace)
{
  // What Debian's PATH gives: /usr/bin and /bin are one directory.
  const HostList hosts = parse_host_list(
    "jalv -s\njalv.gtk3\njalv.qt5\njalv -s\njalv.gtk3\njalv.qt5\n");
  EXPECT_EQ(hosts.entries,
            (std::vector<std::string>{ "jalv -s", "jalv.gtk3", "jalv.qt5" }));
  EXPECT_EQ(hosts.active, 1);

  // Repeats are dropped before active is worked out, so the index points into the shortened list.
  const HostList twice = parse_host_list("jalv.gtk\njalv -s\njalv.gtk\n");
  EXPECT_EQ(twice.entries, (std::vector<std::string>{ "jalv.gtk", "jalv -s" }));
  EXPECT_EQ(twice.active, 0);
}

TEST(HostList, PreferenceWhenThereIsNoGtk2Host)
{
  // Order read from these cases: jalv.gtk, jalv.gtk3, jalv.gtkmm, jalv.qt6, jalv.qt5, then 'jalv
  // -s'. Failing all of these, the first entry is used, here jalv.select, since 'jalv.gtk3 ' with
  // a blank matches no name.
  const std::vector<std::pair<std::string, std::string>> cases = {
    { "jalv -s\njalv.qt5\njalv.gtk3\njalv.gtk\n", "jalv.gtk" },
    { "jalv -s\njalv.qt5\njalv.gtkmm\njalv.gtk3\n", "jalv.gtk3" },
    { "jalv -s\njalv.qt5\njalv.qt6\njalv.gtkmm\n", "jalv.gtkmm" },
    { "jalv -s\njalv.qt5\njalv.qt6\n", "jalv.qt6" },
    { "jalv -s\njalv.qt5\n", "jalv.qt5" },
    { "jalv.select\njalv -s\n", "jalv -s" },
    { "jalv.select\njalv.gtk3 \n", "jalv.select" },
  };
  for (const auto& [text, chosen] : cases) {
    const HostList hosts = parse_host_list(text);
    // ASSERT ends the case before an active of -1 could be used as an index.
    ASSERT_GE(hosts.active, 0) << text;
    EXPECT_EQ(hosts.entries[static_cast<std::size_t>(hosts.active)], chosen)
      << text;
  }
}

TEST(HostList, TheHostChosenLastTimeWhileItIsThere)
{
  const std::vector<std::pair<std::string, std::string>> cases = {
    { "jalv.qt5", "jalv.qt5" },
    { "jalv -s", "jalv -s" },
    // Gone, or never there: the order of preference.
    { "jalv.gtk", "jalv.gtk3" },
    { "", "jalv.gtk3" },
  };
  for (const auto& [remembered, chosen] : cases) {
    // The remembered host wins whenever it is among the entries, even over a higher-ranked one. A
    // name not listed, or an empty one, falls back to the order of preference.
    const HostList hosts =
      parse_host_list("jalv -s\njalv.qt5\njalv.gtk3\n", remembered);
    ASSERT_GE(hosts.active, 0) << remembered;
    EXPECT_EQ(hosts.entries[static_cast<std::size_t>(hosts.active)], chosen)
      << remembered;
  }
}

TEST(HostList, PipelineTextIsTheShellCommandWeRun)
{
  // The pipeline lists every file in each PATH directory, keeps names containing jalv, and turns
  // the bare console program into 'jalv -s'. It writes the lines to the redirection target.
  EXPECT_EQ(host_search_command(),
            "echo $PATH | tr ':' '\n' | xargs ls  | grep jalv | gawk "
            "'{if ($0 == \"jalv\") {print \"jalv -s\"} else {print $0}}' "
            ">/tmp/jalv.interpreter");
  // The line feed handed to tr is a real one.
  EXPECT_NE(host_search_command().find("tr ':' '\n'"), std::string::npos);
  // A stand-in path reaches the shell as one word.
  const std::string stand_in = host_search_command("/run/user/1 x/it's");
  EXPECT_EQ(stand_in.substr(stand_in.find('>')), ">'/run/user/1 x/it'\\''s'");
}

TEST(LaunchCommand, ForegroundCommandDropsOnlyTheFinalAmpersand)
{
  const std::string tail = command_tail("urn:a");
  // foreground_command drops a final '& ' and nothing else: the blank before it stays. Text not
  // ending that way, such as 'a && b' or a lone '&', comes back unchanged.
  EXPECT_EQ(foreground_command(launch_command("jalv.gtk3", tail)),
            "jalv.gtk3 urn:a ");
  EXPECT_EQ(foreground_command(preset_command("jalv.gtk", tail, "/run/u/x y")),
            "jalv.gtk -l '/run/u/x y' urn:a ");
  EXPECT_EQ(foreground_command("a && b"), "a && b");
  EXPECT_EQ(foreground_command("&"), "&");
}

TEST(HostKind, HowEachJalvTakesAStateFromItsHelp)
{
  // A -l described as loading state means load_option, and PLUGIN_STATE in the usage means
  // positional even when -l is something else. Output with neither, including empty output, means
  // none.
  const std::pair<const char*, StateArgument> cases[] = {
    // 1.6: the console's usage, GTK's GOption help.
    { "Usage: jalv [OPTION...] PLUGIN_URI\n  -l DIR       Load state from "
      "save directory\n",
      StateArgument::load_option },
    { "Application Options:\n  -l, --load=DIR             Load state from "
      "save directory\n",
      StateArgument::load_option },
    // 1.8 and 1.10: the state is the positional argument; 1.10's -l is
    // the block length.
    { "Usage: jalv [OPTION...] PLUGIN_STATE\n", StateArgument::positional },
    { "  jalv.gtk3 [OPTION…] PLUGIN_STATE\n  -l, --block-length=FRAMES\n",
      StateArgument::positional },
    // 1.6's Qt host parses no option: Qt gives up without a display.
    { "qt.qpa.xcb: could not connect to display\n", StateArgument::none },
    { "", StateArgument::none },
  };
  for (const auto& [help, argument] : cases)
    EXPECT_EQ(state_argument_from_help(help), argument) << help;

  // /usr/bin/jalv is asked with -h and jalv.gtk3 with --help, as an argument vector rather than
  // shell text.
  EXPECT_EQ(help_command("/usr/bin/jalv"),
            (std::vector<std::string>{ "/usr/bin/jalv", "-h" }));
  EXPECT_EQ(help_command("/usr/bin/jalv.gtk3"),
            (std::vector<std::string>{ "/usr/bin/jalv.gtk3", "--help" }));
  // host_program keeps the first word of a host line, dropping leading blanks and arguments such
  // as -s.
  EXPECT_EQ(host_program("jalv -s"), "jalv");
  EXPECT_EQ(host_program(" /opt/jalv.gtk3"), "/opt/jalv.gtk3");
}

TEST(HostKind, CacheFileKeepsWhatParsesAndNothingElse)
{
  // Keys hold a path and two numbers. A path with a blank and a value beyond 32 bits must survive
  // the text form.
  const std::map<ProgramStamp, StateArgument> entries = {
    { { "/usr/bin/jalv", 100, 5 }, StateArgument::load_option },
    { { "/opt/my jalv/jalv.qt5", 7, 1700000000123456789 },
      StateArgument::none },
    { { "/usr/bin/jalv.gtk3", 2, 3 }, StateArgument::positional },
  };
  const std::string text = HostKindCache::format(entries);
  EXPECT_EQ(HostKindCache::parse(text), entries);
  // Each appended line is dropped without disturbing the good entries: a non-numeric field, a path
  // not starting with /, an unknown kind, a line missing a field, and a blank line.
  EXPECT_EQ(HostKindCache::parse(text + "positional x 1 /a\nnone 1 2 rel\n"
                                        "maybe 1 2 /b\nnone 1 2\n\n"),
            entries);
}

TEST(AudioServer, WhatEachSetUpStartsWith)
{
  const std::string pw_dir = "/usr/lib/x/pipewire-0.3/jack";
  struct Case
  {
    AudioFacts facts;
    AudioSetup setup;
    std::vector<std::string> changes;
  };
  // LD_LIBRARY_PATH is cleared so the expected changes do not depend on the test's environment.
  unsetenv("LD_LIBRARY_PATH");
  // JACK_NO_START_SERVER=1 appears exactly when the second fact is true. LD_LIBRARY_PATH is added
  // only for pipewire, and the other setups change nothing.
  const std::vector<Case> cases = {
    { { true, false, "", false }, AudioSetup::jack, {} },
    // JACK through PipeWire's libjack as the system's default: no jackd
    // is ever started behind PipeWire's back.
    { { true, true, pw_dir, false },
      AudioSetup::jack,
      { "JACK_NO_START_SERVER=1" } },
    { { false, true, pw_dir, true },
      AudioSetup::pipewire,
      { "LD_LIBRARY_PATH=" + pw_dir, "JACK_NO_START_SERVER=1" } },
    { { false, true, "", false },
      AudioSetup::pipewire_without_jack,
      { "JACK_NO_START_SERVER=1" } },
    { { false, false, "", true }, AudioSetup::jack_on_demand, {} },
    { { false, false, pw_dir, false }, AudioSetup::none, {} },
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_audio(c.facts), c.setup);
    EXPECT_EQ(host_environment_changes(c.setup, c.facts), c.changes);
  }
  // An existing value is kept after a colon, with the PipeWire directory in front, so that
  // directory is searched first.
  setenv("LD_LIBRARY_PATH", "/opt/lib", 1);
  EXPECT_EQ(host_environment_changes(AudioSetup::pipewire, cases[2].facts)[0],
            "LD_LIBRARY_PATH=" + pw_dir + ":/opt/lib");
  unsetenv("LD_LIBRARY_PATH");
}

TEST(AudioServer, PipeWireSocketAndLibrary)
{
  // pipewire_socket_path reads the environment on each call. An unset PIPEWIRE_REMOTE means
  // pipewire-0; a relative name is joined to XDG_RUNTIME_DIR, and an absolute one is used as is.
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  unsetenv("PIPEWIRE_RUNTIME_DIR");
  unsetenv("PIPEWIRE_REMOTE");
  EXPECT_EQ(pipewire_socket_path(), "/run/user/7/pipewire-0");
  setenv("PIPEWIRE_REMOTE", "other", 1);
  EXPECT_EQ(pipewire_socket_path(), "/run/user/7/other");
  setenv("PIPEWIRE_REMOTE", "/x/sock", 1);
  EXPECT_EQ(pipewire_socket_path(), "/x/sock");
  unsetenv("PIPEWIRE_REMOTE");
  // No server behind the path, or no path, is no server.
  EXPECT_FALSE(socket_answers("/nonexistent/pipewire-0"));
  EXPECT_FALSE(socket_answers(""));
}

TEST(HostList, AHostThatLoadsPresetsIsNamed)
{
  const std::vector<std::string> hosts = { "jalv -s", "jalv.qt5", "jalv.gtk3" };
  // The answer is another entry than the named host: jalv.gtk3 is chosen over 'jalv -s' when both
  // are listed, and an empty string comes back when the named host is all there is.
  EXPECT_EQ(host_for_presets(hosts, "jalv.qt5"), "jalv.gtk3");
  EXPECT_EQ(host_for_presets({ "jalv.qt5", "jalv -s" }, "jalv.qt5"), "jalv -s");
  EXPECT_EQ(host_for_presets({ "jalv.qt5" }, "jalv.qt5"), "");
}

TEST(UridTable, IdsFromOneAndStableTexts)
{
  // Ids count from 1 in order of first mapping, and a repeated text gets its old id; map(nullptr)
  // returns 0, which no text receives.
  UridTable table;
  std::string first = "http://lv2plug.in/ns/ext/atom#Float";
  EXPECT_EQ(table.map(first.c_str()), 1u);
  EXPECT_EQ(table.map("http://lv2plug.in/ns/ext/atom#Float"), 1u);
  EXPECT_EQ(table.map("http://lv2plug.in/ns/ext/atom#Int"), 2u);

  // The caller's string may go; the table keeps its own copy.
  first.assign(first.size(), 'x');
  const char* kept = table.unmap(1);
  EXPECT_STREQ(kept, "http://lv2plug.in/ns/ext/atom#Float");

  // Growing the table never moves a text handed out before.
  for (int i = 0; i < 5000; ++i)
    table.map(("urn:grow:" + std::to_string(i)).c_str());
  EXPECT_EQ(table.unmap(1), kept);
  EXPECT_STREQ(kept, "http://lv2plug.in/ns/ext/atom#Float");
  // Two earlier texts plus 5000 make 5002 ids, the last being urn:grow:4999; 0 and 5003 lie
  // outside and unmap gives nullptr.
  EXPECT_EQ(table.size(), 5002u);
  EXPECT_STREQ(table.unmap(5002), "urn:grow:4999");

  EXPECT_EQ(table.unmap(0), nullptr);
  EXPECT_EQ(table.unmap(5003), nullptr);
  EXPECT_EQ(table.map(nullptr), 0u);

  // clear forgets every text and restarts numbering at 1.
  table.clear();
  EXPECT_EQ(table.unmap(1), nullptr);
  EXPECT_EQ(table.map("urn:again"), 1u);
}

TEST(UridTable, FeatureFunctionsShareTheProcessTable)
{
  // Both handles give the same id, so the feature functions use the one process-wide table. It is
  // cleared before and after so other tests' ids do not mix in.
  urid_table().clear();
  const LV2_URID id = urid_map(nullptr, "urn:feature:one");
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(
    urid_map(reinterpret_cast<LV2_URID_Map_Handle>(0x1), "urn:feature:one"),
    id);
  EXPECT_STREQ(urid_unmap(nullptr, id), "urn:feature:one");
  EXPECT_EQ(urid_unmap(nullptr, id + 1), nullptr);
  urid_table().clear();
}

TEST(StateText, FirstIriIsEmptied)
{
  // The contents of the first <...> pair are removed and the rest kept, including later IRIs; in
  // the second text that pair is @base's.
  EXPECT_EQ(empty_first_iri("<urn:preset:warm>\n\ta pset:Preset ;\n"
                            "\trdfs:label \"Warm\" .\n"),
            "<>\n\ta pset:Preset ;\n\trdfs:label \"Warm\" .\n");
  EXPECT_EQ(empty_first_iri("@base <x> .\n<urn:a> a <urn:b> ."),
            "@base <> .\n<urn:a> a <urn:b> .");
  EXPECT_EQ(empty_first_iri("<> a pset:Preset ."), "<> a pset:Preset .");
}

TEST(StateText, TextWithoutAnIriIsLeftAlone)
{
  // The text changes only when a < comes before the first >, which is why 'a > b <c>' keeps its
  // <c>.
  for (const std::string text : { "",
                                  "no brackets",
                                  "only < open",
                                  "only > close",
                                  "a > b < c",
                                  "a > b <c>" })
    EXPECT_EQ(empty_first_iri(text), text);
}

TEST(StateText, PrefixBlock)
{
  EXPECT_STREQ(state_prefixes,
               "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
               "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
               "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n");
}

} // namespace
} // namespace quillon::launch
