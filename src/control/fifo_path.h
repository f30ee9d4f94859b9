#pragma once

#include <string>
#include <sys/types.h>

namespace quillon::control {

/// The control FIFO of a user: "/tmp/quillon.fifo" and the user id.
std::string
fifo_path(uid_t uid);

/// Where the control FIFO of a user goes when something that is not this
/// user's FIFO stands at fifo_path(): "quillon.fifo" in `runtime_directory`
/// ($XDG_RUNTIME_DIR) when that is an absolute path, else in the directory
/// private_fifo_directory() names.
std::string
private_fifo_path(uid_t uid, const char* runtime_directory);

/// "/tmp/quillon-" and the user id: a directory of mode 0700 made for the
/// FIFO when the user has no runtime directory.
std::string
private_fifo_directory(uid_t uid);

} // namespace quillon::control
