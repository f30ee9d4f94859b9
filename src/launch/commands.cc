/*
 * Builds the shell command lines that start a plugin host and runs them. URIs and paths pass
 * through unchanged when they hold only harmless characters and are quoted otherwise. The host
 * command, the URI tail and the optional state file are combined in the order the host's version
 * takes them.
 */
#include "launch/commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <glibmm/shell.h>

namespace quillon::launch {

const char* const state_file_path = "/tmp/state.ttl";

namespace {

bool
is_ascii_letter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool
is_plain(const std::string& uri)
{
  if (uri.empty() || !is_ascii_letter(uri[0]))
    return false;
  for (const char c : uri) {
    // NUL is excluded explicitly because strchr would match the string's own terminator.
    if (!is_ascii_letter(c) && !(c >= '0' && c <= '9') &&
        (c == '\0' || !std::strchr("/._~:@%+=,#-", c)))
      return false;
  }
  return true;
}

} // namespace

bool
shell_available()
{
  return std::system(nullptr) != 0;
}

void
run_in_shell(const std::string& command)
{
  if (shell_available())
    (void)std::system(command.c_str());
}

std::string
shell_word(const std::string& uri)
{
  // Every ordinary URI keeps its exact text; anything the shell could take
  // apart or act on reaches the host as one quoted argument.
  if (is_plain(uri))
    return uri;
  return Glib::shell_quote(uri);
}

std::string
shell_path(const std::string& path)
{
  const bool plain =
    !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
      return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '/' ||
             c == '.' || c == '_' || c == '-';
    });
  return plain ? path : Glib::shell_quote(path);
}

std::string
command_tail(const std::string& uri)
{
  // For example, "urn:x" gives " urn:x & ".
  return " " + shell_word(uri) + " & ";
}

std::string
host_command(const std::string& interpreter)
{
  const std::string program = host_program(interpreter);
  const bool console =
    program == "jalv" || (program.size() > 5 &&
                          program.compare(program.size() - 5, 5, "/jalv") == 0);
  // Padding with spaces finds "-i" as a separate word anywhere. So "jalv -i" stays unchanged,
  // "/usr/bin/jalv" gets "-i" added, and "jalv.gtk3" is left alone because it is not the console
  // host.
  if (!console || (" " + interpreter + " ").find(" -i ") != std::string::npos)
    return interpreter;
  return interpreter + " -i";
}

std::string
launch_command(const std::string& interpreter, const std::string& tail)
{
  return host_command(interpreter) + tail;
}

std::string
preset_command(const std::string& interpreter,
               const std::string& tail,
               const std::string& state_path,
               StateArgument argument)
{
  // The positional form drops tail, so no URI is passed, and it adds its own " & " ending.
  if (argument == StateArgument::positional)
    return host_command(interpreter) + " " + shell_path(state_path) + " & ";
  return host_command(interpreter) + " -l " + shell_path(state_path) + tail;
}

std::string
foreground_command(const std::string& command)
{
  static const std::string background = "& ";
  // For example, "jalv -i urn:x & " becomes "jalv -i urn:x " with its trailing space kept; a
  // command without the ending is returned unchanged.
  if (command.size() >= background.size() &&
      command.compare(
        command.size() - background.size(), background.size(), background) == 0)
    return command.substr(0, command.size() - background.size());
  return command;
}

} // namespace quillon::launch
