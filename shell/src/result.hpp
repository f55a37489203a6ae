// Errors as values: a step that can fail returns a Result, and only the
// start-up sequence decides what a failure means for the process.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tessaron {

// What went wrong, as one line fit for standard error.
struct Error {
  std::string message;
};

// A value, or the error that kept it from being made (std::expected is not
// in C++20).
template <class T>
class [[nodiscard]] Result {
 public:
  template <class U>
    requires(!std::same_as<std::remove_cvref_t<U>, Error> && std::constructible_from<T, U &&>)
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  explicit operator bool() const { return state_.index() == 0; }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  explicit operator bool() const { return !error_; }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace tessaron
