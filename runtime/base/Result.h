#pragma once
// Result<T>: the outcome of work that can fail for reasons outside our code (files, the database,
// the network). Callers must look at it; third-party error codes become a Result at the boundary.

#include <string>
#include <utility>
#include <variant>

#include "runtime/base/Verify.h"

namespace rt {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_value(std::move(error)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() {
        VERIFY(ok());
        return std::get<0>(m_value);
    }
    const T& value() const {
        VERIFY(ok());
        return std::get<0>(m_value);
    }
    T* operator->() { return &value(); }
    T& operator*() { return value(); }

    const std::string& error() const {
        VERIFY(!ok());
        return std::get<1>(m_value).message;
    }

private:
    std::variant<T, Error> m_value;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error.message)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_error; }

private:
    std::string m_error;
    bool m_failed = false;
};

inline Error fail(std::string message) {
    return Error{std::move(message)};
}

} // namespace rt
