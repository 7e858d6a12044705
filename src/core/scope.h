// Small general tools: owners that undo a change, and a reference to a callable.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace mivo {

// Base of the owners, which are neither copied nor moved.
struct Pinned {
    Pinned() = default;
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
};

// Gives a variable another value until the end of the scope.
template <class T>
class ScopedValue : Pinned {
public:
    ScopedValue(T& variable, std::type_identity_t<T> value)
        : variable_(variable), before_(std::exchange(variable, value)) {}
    ~ScopedValue() { variable_ = before_; }

private:
    T& variable_;
    T before_;
};

// Runs an action at the end of the scope, unless it was dismissed.
template <class Action>
class ScopeExit : Pinned {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() {
        if (armed_) action_();
    }
    void Dismiss() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};

// Owns a handle or pointer that the function `Close` gives back: UniqueHandle<HPALETTE, DeleteObject>.
template <auto Close>
struct Closer {
    template <class Handle>
    void operator()(Handle handle) const {
        Close(handle);
    }
};
template <class Handle, auto Close>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<Handle>, Closer<Close>>;

// Like std::function, but it only refers to the callable, which must outlive it, and so never allocates.
template <class Signature>
class FunctionRef;

template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
public:
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
                 std::is_invocable_r_v<Result, Callable&, Args...>)
    FunctionRef(Callable&& callable)  // NOLINT(bugprone-forwarding-reference-overload): constrained above
        : callable_(const_cast<std::remove_cvref_t<Callable>*>(&callable)), call_([](void* self, Args... args) {
              return static_cast<Result>(
                  (*static_cast<std::remove_reference_t<Callable>*>(self))(std::forward<Args>(args)...));
          }) {}

    Result operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

private:
    void* callable_;
    Result (*call_)(void*, Args...);
};

}  // namespace mivo
