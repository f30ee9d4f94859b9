/*
 * Builds the control FIFO's paths from the user id, so every start of one user finds the same
 * FIFO.
 */
#include "control/fifo_path.h"

#include "common/number_text.h"

namespace quillon::control {

std::string
fifo_path(uid_t uid)
{
  return "/tmp/quillon.fifo" + number_text(static_cast<long long>(uid));
}

std::string
private_fifo_directory(uid_t uid)
{
  return "/tmp/quillon-" + number_text(static_cast<long long>(uid));
}

std::string
private_fifo_path(uid_t uid, const char* runtime_directory)
{
  // A relative or empty runtime directory is ignored; only an absolute one is used.
  if (runtime_directory && runtime_directory[0] == '/')
    return std::string(runtime_directory) + "/quillon.fifo";
  return private_fifo_directory(uid) + "/quillon.fifo";
}

} // namespace quillon::control
