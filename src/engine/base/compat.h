// Fills the gaps of older standard libraries (the browser build's libc++ 13) so the rest of the
// code can use plain C++20: <coroutine>, floating-point std::from_chars, std::bit_cast and
// std::make_unique_for_overwrite. Include this instead of <coroutine>, and call bw::fromChars,
// bw::bitCast and bw::makeUniqueForOverwrite.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The library has no <coroutine>, but the compiler has the built-ins it is made of; clang looks
// the traits up in std.
#include <functional>

namespace std {

template <class Ret, class... Args>
struct coroutine_traits {};

template <class Ret, class... Args>
requires requires {
    typename Ret::promise_type;
}
struct coroutine_traits<Ret, Args...> {
    using promise_type = typename Ret::promise_type;
};

template <class Promise = void>
struct coroutine_handle;

template <>
struct coroutine_handle<void> {
    constexpr coroutine_handle() noexcept = default;
    constexpr coroutine_handle(nullptr_t) noexcept {}
    static coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.frame_ = address;
        return h;
    }
    constexpr void* address() const noexcept { return frame_; }
    constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
    bool done() const { return __builtin_coro_done(frame_); }
    void operator()() const { resume(); }
    void resume() const { __builtin_coro_resume(frame_); }
    void destroy() const { __builtin_coro_destroy(frame_); }

  protected:
    void* frame_ = nullptr;
};

template <class Promise>
struct coroutine_handle : coroutine_handle<> {
    using coroutine_handle<>::coroutine_handle;
    static coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.frame_ = address;
        return h;
    }
    static coroutine_handle from_promise(Promise& promise) noexcept {
        coroutine_handle h;
        h.frame_ = __builtin_coro_promise(std::addressof(promise), alignof(Promise), true);
        return h;
    }
    Promise& promise() const {
        return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false));
    }
};

inline bool operator==(coroutine_handle<> a, coroutine_handle<> b) noexcept {
    return a.address() == b.address();
}

struct noop_coroutine_promise {};

template <>
struct coroutine_handle<noop_coroutine_promise> : coroutine_handle<> {
    constexpr explicit operator bool() const noexcept { return true; }
    constexpr bool done() const noexcept { return false; }
    void operator()() const noexcept {}
    void resume() const noexcept {}
    void destroy() const noexcept {}

  private:
    friend coroutine_handle noop_coroutine() noexcept;
    coroutine_handle() noexcept { frame_ = __builtin_coro_noop(); }
};

using noop_coroutine_handle = coroutine_handle<noop_coroutine_promise>;

inline noop_coroutine_handle noop_coroutine() noexcept {
    return noop_coroutine_handle();
}

struct suspend_never {
    constexpr bool await_ready() const noexcept { return true; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

struct suspend_always {
    constexpr bool await_ready() const noexcept { return false; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

}  // namespace std
#endif

namespace bw {

// std::make_unique_for_overwrite for arrays: the elements are default-initialised, so a
// trivial type is left unset.
template <class T>
requires std::is_unbounded_array_v<T> std::unique_ptr<T> makeUniqueForOverwrite(std::size_t count) {
    return std::unique_ptr<T>(new std::remove_extent_t<T>[count]);
}

// std::bit_cast, which libc++ 13 lacks; the compiler's built-in is what it is made of.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

// Floating-point std::from_chars in the general format, made of strtod: no leading blanks or
// '+', no hexadecimal ("0x1" reads as 0); a value out of range is reported as such and the
// variable left alone. What fromChars uses where the library lacks the real one.
template <class T>
requires std::is_floating_point_v<T> std::from_chars_result fromCharsByStrtod(const char* first,
                                                                              const char* last,
                                                                              T& value) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n')
        return {first, std::errc::invalid_argument};
    // Only the characters a decimal or an inf/nan spelling can use.
    const char* end = p;
    while (end < last &&
           std::string_view("0123456789.eE+-infatyINFATY").find(*end) != std::string_view::npos)
        ++end;
    if (end - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) end = p + 1;
    const std::string text(first, end);
    char* stop = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str()) return {first, std::errc::invalid_argument};
    const char* next = first + (stop - text.c_str());
    const bool finite = parsed - parsed == 0;  // neither infinite nor NaN
    const double most = static_cast<double>(std::numeric_limits<T>::max());
    if (errno == ERANGE || (finite && (parsed > most || parsed < -most)))
        return {next, std::errc::result_out_of_range};
    value = static_cast<T>(parsed);
    return {next, std::errc()};
}

// std::from_chars: for integers always, for float and double where the library has it.
template <class T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<T>)
        return fromCharsByStrtod(first, last, value);
    else
#endif
        return std::from_chars(first, last, value);
}

}  // namespace bw
