#pragma once

// How an operation that can fail tells its caller, which reports it at the
// edge (a line on standard error, a message window): the value it gives,
// or why it failed, in words the report can use as they are.

#include <string>
#include <utility>
#include <variant>

namespace quillon {

/// Why something failed: the system's reason ("No space left on device")
/// or one of the program's own.
struct Failure
{
  std::string reason;
};

/// What an operation that gives nothing back gives when it worked.
struct Done
{};

/// The value of an operation that worked, or why it failed.
template<typename T = Done>
class [[nodiscard]] Result
{
public:
  Result(T value)
    : held(std::in_place_index<0>, std::move(value))
  {
  }
  Result(Failure failure)
    : held(std::in_place_index<1>, std::move(failure))
  {
  }

  /// True when it worked.
  explicit operator bool() const { return held.index() == 0; }
  T& operator*() { return std::get<0>(held); }
  const T& operator*() const { return std::get<0>(held); }
  const T* operator->() const { return &std::get<0>(held); }
  /// Why it failed; only when it did.
  const std::string& reason() const { return std::get<1>(held).reason; }

private:
  std::variant<T, Failure> held;
};

} // namespace quillon
