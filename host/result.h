#pragma once
// Failures travel as values carrying the sentence the user will read.
#include <string>
#include <utility>
#include <variant>

struct Fail {
  std::string text;  // shown by the page as is
};

// A value or the failure that prevented it (a small stand-in for std::expected).
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Fail fail) : state_(std::move(fail)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  const Fail& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Fail> state_;
};

// Success or failure with no value.
template <>
class Result<void> {
 public:
  Result() = default;
  Result(Fail fail) : fail_(std::move(fail)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Fail& error() const { return fail_; }

 private:
  Fail fail_;
  bool failed_ = false;
};

using Status = Result<void>;
