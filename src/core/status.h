// Failures travel as exceptions inside the library and become status codes in Guard, at its boundary.
#pragma once

#include <type_traits>

#include "mivo.h"

namespace mivo {

// A status code, or the value with which a caller's callback stopped the work.
struct Failure {
    int status;
};

[[noreturn]] void Fail(int status);

inline void Require(bool condition, int status) {
    if (!condition) [[unlikely]] {
        Fail(status);
    }
}

// Passes on any result but StatusOk, of a callback or of another export.
inline void Check(int result) {
    Require(result == StatusOk, result);
}

// What a caller's pointer points at.
template <class T>
T& Required(T* pointer, int status = ErrBadParameter) {
    Require(pointer != nullptr, status);
    return *pointer;
}

// Runs the body of an export. The result is the body's own, or StatusOk if it has none.
template <class Body>
int Guard(Body&& body) noexcept {
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            return StatusOk;
        } else {
            return body();
        }
    } catch (const Failure& failure) {
        return failure.status;
    } catch (...) {  // the standard library throws here only for want of memory
        return ErrNoMemory;
    }
}

// Guard for the exports that return a handle, a pointer or a colour.
template <class T, class Body>
T GuardOr(T onFailure, Body&& body) noexcept {
    T result = onFailure;
    Guard([&] { result = body(); });
    return result;
}

}  // namespace mivo
