// Result<T>: what a loader or a parser gives back, the value or an Error that
// says what went wrong and where. One convention for every reader of outside
// input (scene files, templates, scripts, the command line, the store), so a
// caller never has to guess whether "" means success or whether to catch.
//
// The shape follows std::expected (has_value, value, error, operator bool, *,
// ->), which is not in every standard library the game builds with; when it
// is, this can become an alias. A reader whose caller must tell its failures
// apart (a corrupt store from a locked one) names its own error type.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "platform/check/Assert.h"

namespace ud {

// What went wrong, and where: a file and line, a field path, a script line.
// `where` may be empty when the caller adds it (see within()).
struct Error {
  std::string what;
  std::string where;

  // "where: what", or just "what".
  std::string message() const { return where.empty() ? what : where + ": " + what; }
  // The same error seen from an outer place: "outer: where: what".
  Error within(const std::string& outer) const {
    return {what, where.empty() ? outer : outer + ": " + where};
  }
  bool operator==(const Error&) const = default;
};

// Tag for constructing a failed Result: `return fail("no such file", path);`.
inline Error fail(std::string what, std::string where = {}) {
  return Error{std::move(what), std::move(where)};
}

template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    UD_ASSERT(has_value(), "value() of a failed Result");
    return std::get<0>(state_);
  }
  const T& value() const& {
    UD_ASSERT(has_value(), "value() of a failed Result");
    return std::get<0>(state_);
  }
  T&& value() && {
    UD_ASSERT(has_value(), "value() of a failed Result");
    return std::get<0>(std::move(state_));
  }
  const E& error() const {
    UD_ASSERT(!has_value(), "error() of a successful Result");
    return std::get<1>(state_);
  }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E> state_;
};

// A Result that carries no value: success, or what went wrong. The error
// lives out of line, so a success is one null pointer to make, return and
// drop: the scene loader returns one for every field it sets.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::make_unique<E>(std::move(error))) {}
  Result(const Result& other) : error_(copied(other)) {}
  Result& operator=(const Result& other) {
    if (this != &other) error_ = copied(other);
    return *this;
  }
  Result(Result&&) noexcept = default;
  Result& operator=(Result&&) noexcept = default;

  bool has_value() const { return !error_; }
  explicit operator bool() const { return has_value(); }
  const E& error() const {
    UD_ASSERT(error_, "error() of a successful Result");
    static const E kNone{};  // what a build without checks gives for that slip
    return error_ ? *error_ : kNone;
  }

 private:
  static std::unique_ptr<E> copied(const Result& r) {
    return r.error_ ? std::make_unique<E>(*r.error_) : nullptr;
  }
  std::unique_ptr<E> error_;
};

using Status = Result<void>;

// What went wrong, "" when nothing did: for tables of cases in tests, where
// the fine case and the faults sit in one column.
template <class T, class E>
std::string whatFailed(const Result<T, E>& r) {
  return r ? std::string() : r.error().what;
}

}  // namespace ud
