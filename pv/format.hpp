// printf-style formatting with the system's message texts as they stand: the
// usual conversions (%s %d %u %x %llx %lu %p %f %.2lf ...) plus %@, which
// prints an object's description (pv::Value::describe(), or the text of a
// string argument). Arguments are checked at run time: a conversion whose
// argument is missing or of the wrong kind prints "(null)" instead of reading
// memory that is not there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "pv/value.hpp"

namespace pv {

using FormatArg = std::variant<std::int64_t, std::uint64_t, double, const void*, std::string_view, Value>;

std::string formatArgs(std::string_view format, std::span<const FormatArg> args);

namespace detail {
template <typename T> FormatArg toFormatArg(const T& v) {
    if constexpr (std::is_same_v<T, Value>)
        return FormatArg{v};
    else if constexpr (std::is_same_v<T, bool>)
        return FormatArg{std::int64_t{v ? 1 : 0}};
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return FormatArg{static_cast<std::int64_t>(v)};
    else if constexpr (std::is_integral_v<T>)
        return FormatArg{static_cast<std::uint64_t>(v)};
    else if constexpr (std::is_enum_v<T>)
        return FormatArg{static_cast<std::int64_t>(v)};
    else if constexpr (std::is_floating_point_v<T>)
        return FormatArg{static_cast<double>(v)};
    // A null C string prints as "(null)"; a string_view must never be built from it.
    else if constexpr (std::is_pointer_v<T> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>)
        return FormatArg{v ? std::string_view(v) : std::string_view("(null)")};
    else if constexpr (std::is_convertible_v<T, std::string_view>)
        return FormatArg{std::string_view(v)};
    else if constexpr (std::is_pointer_v<T>)
        return FormatArg{static_cast<const void*>(v)};
    else
        static_assert(sizeof(T) == 0, "unsupported format argument");
}
}  // namespace detail

template <typename... Args> std::string format(std::string_view fmt, const Args&... args) {
    const FormatArg list[] = {detail::toFormatArg(args)..., FormatArg{std::int64_t{0}}};
    return formatArgs(fmt, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace pv
