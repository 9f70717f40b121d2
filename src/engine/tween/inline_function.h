// A move-only callable stored inside the object that holds it: no heap allocation, so tweens can
// keep their setters and callbacks in pooled storage. Captures must fit the given capacity.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace bw {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
  public:
    static constexpr std::size_t kCapacity = Capacity;

    InlineFunction() = default;

    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::remove_cvref_t<F>&, Args...>)
        InlineFunction(F&& f) {  // NOLINT: implicit, so lambdas pass straight in
        using Fn = std::remove_cvref_t<F>;
        static_assert(sizeof(Fn) <= Capacity,
                      "the callable captures too much to be stored inline; capture less "
                      "(a reference or an id) or raise the capacity");
        static_assert(alignof(Fn) <= alignof(std::max_align_t), "over-aligned capture");
        static_assert(std::is_nothrow_move_constructible_v<Fn>,
                      "captures must move without throwing");
        ::new (static_cast<void*>(buffer_)) Fn(std::forward<F>(f));
        invoke_ = [](void* self, Args... args) -> R {
            return (*static_cast<Fn*>(self))(std::forward<Args>(args)...);
        };
        if constexpr (!std::is_trivially_copyable_v<Fn> || !std::is_trivially_destructible_v<Fn>) {
            manage_ = [](void* dst, void* src) {
                if (dst) ::new (dst) Fn(std::move(*static_cast<Fn*>(src)));
                static_cast<Fn*>(src)->~Fn();
            };
        }
    }

    InlineFunction(InlineFunction&& other) noexcept { moveFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            reset();
            moveFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    explicit operator bool() const { return invoke_ != nullptr; }

    R operator()(Args... args) { return invoke_(buffer_, std::forward<Args>(args)...); }

    void reset() {
        if (manage_) manage_(nullptr, buffer_);
        invoke_ = nullptr;
        manage_ = nullptr;
    }

  private:
    void moveFrom(InlineFunction& other) {
        if (!other.invoke_) return;
        if (other.manage_) {
            other.manage_(buffer_, other.buffer_);
        } else {
            std::memcpy(buffer_, other.buffer_, Capacity);
        }
        invoke_ = other.invoke_;
        manage_ = other.manage_;
        other.invoke_ = nullptr;
        other.manage_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    R (*invoke_)(void*, Args...) = nullptr;
    // Moves the callable from src into dst (when dst is set) and destroys it in src; null for
    // trivially copyable callables, which are copied bytewise.
    void (*manage_)(void* dst, void* src) = nullptr;
};

}  // namespace bw
