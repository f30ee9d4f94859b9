#pragma once

// The texts handed to the shell.

#include "launch/host_kind.h"

#include <string>

namespace quillon::launch {

/// The preset state file the host is told to load.
extern const char* const state_file_path;

/// Whether there is a shell to hand commands to (system(NULL)).
bool
shell_available();

/// Runs `command` through the shell and waits for it; its status is not
/// looked at (the shell reports its own errors). Nothing without a shell.
void
run_in_shell(const std::string& command);

/// `uri` as one shell word: unchanged when it starts with a letter and holds
/// only letters, digits and "/._~:@%+=,#-", otherwise quoted for the shell.
std::string
shell_word(const std::string& uri);

/// `path` as one shell word: unchanged when it holds only letters, digits
/// and "/._-", otherwise quoted for the shell.
std::string
shell_path(const std::string& path);

/// The common end of both launch commands: " " + URI + " & ".
std::string
command_tail(const std::string& uri);

/// The host command as it is started: the console host "jalv" gets "-i",
/// so that with no terminal to read it keeps running instead of ending at
/// the end of its input.
std::string
host_command(const std::string& interpreter);

/// Starts the plugin without a preset: the host command + `tail`.
std::string
launch_command(const std::string& interpreter, const std::string& tail);

/// Starts the plugin with the state file, as the host takes it: the host
/// command + " -l " + `state_path` + `tail` (jalv 1.6), or the host
/// command + " " + `state_path` + " & " (jalv 1.8 and later, where the
/// state names its plugin and is the one positional argument).
std::string
preset_command(const std::string& interpreter,
               const std::string& tail,
               const std::string& state_path = state_file_path,
               StateArgument argument = StateArgument::load_option);

/// `command` without the final "& " that puts it in the background: the
/// program starts the job itself, so that it can watch it.
std::string
foreground_command(const std::string& command);

} // namespace quillon::launch
