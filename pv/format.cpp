// printf-style formatting over a checked argument list. Each conversion is
// parsed here, its argument taken and converted to the C type the conversion
// names, and only then handed to snprintf with a directive built from the
// parsed pieces, so snprintf never sees a mismatched or missing argument.
#include "pv/format.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "pv/utf8.hpp"

namespace pv {

namespace {

// Larger widths or precisions are cut to this, so that a stray "%999999999d"
// cannot ask for a gigabyte.
constexpr int kMaxField = 4096;

// The length picks the type an integer is narrowed to and turns %c into a UTF-8 conversion; it is
// never copied into the directive given to snprintf. There is no entry for 'q', which parses as
// ll.
enum class Length { none, hh, h, l, ll, j, z, t, L };

// One parsed directive. A width or precision of -1 means none was given, which differs from 0:
// "%.0f" asks for no decimals, while "%f" leaves the default.
struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::none;
    char conversion = 0;
};

// Hands out the arguments in order, for '*' widths and precisions as well as for converted values,
// so one list has to serve the whole format string. It only views the caller's arguments, which
// must outlive it. Past the end it keeps returning null, and every consumer has to accept that.
class ArgList {
public:
    explicit ArgList(std::span<const FormatArg> args) : args_(args) {}
    const FormatArg* next() noexcept { return index_ < args_.size() ? &args_[index_++] : nullptr; }

private:
    std::span<const FormatArg> args_;
    std::size_t index_ = 0;
};

// l, ll, j, z, t and L all mean 64 bits here, whatever the platform's long is. Only hh, h and no
// length narrow the value, so "%hhd" of 300 keeps the low byte 0x2C and prints 44.
NumberType signedType(Length length) noexcept {
    switch (length) {
        case Length::hh: return NumberType::i8;
        case Length::h: return NumberType::i16;
        case Length::none: return NumberType::i32;
        default: return NumberType::i64;
    }
}

NumberType unsignedType(Length length) noexcept {
    switch (length) {
        case Length::hh: return NumberType::u8;
        case Length::h: return NumberType::u16;
        case Length::none: return NumberType::u32;
        default: return NumberType::u64;
    }
}

// The argument converted to the integer type the conversion names, as C
// converts: integers keep their low bits, floating point is truncated and
// clamped to that type. Anything that is not a number reads as 0.
Value integerArg(const FormatArg* a, NumberType t) {
    if (!a) return NumberOfType(t, std::int64_t{0});
    if (const auto* v = std::get_if<std::int64_t>(a)) return NumberOfType(t, *v);
    if (const auto* v = std::get_if<std::uint64_t>(a)) return NumberOfType(t, *v);
    if (const auto* v = std::get_if<double>(a)) return NumberOfType(t, *v);
    // The value is read through the accessor of its own family first, so a u64 above the i64 range
    // or a fraction reaches the conversion to t unchanged.
    if (const auto* v = std::get_if<Value>(a); v && v->isNumber()) {
        if (isFloatType(v->numberType())) return NumberOfType(t, v->asF64());
        if (isSignedType(v->numberType())) return NumberOfType(t, v->asI64());
        return NumberOfType(t, v->asU64());
    }
    return NumberOfType(t, std::int64_t{0});
}

// Integers beyond 2^53 may round here, as a double cannot hold them all. Text, a pointer or a
// missing argument gives 0.
double doubleArg(const FormatArg* a) noexcept {
    if (!a) return 0;
    if (const auto* v = std::get_if<std::int64_t>(a)) return static_cast<double>(*v);
    if (const auto* v = std::get_if<std::uint64_t>(a)) return static_cast<double>(*v);
    if (const auto* v = std::get_if<double>(a)) return *v;
    if (const auto* v = std::get_if<Value>(a)) return v->asF64();
    return 0;
}

// Text of a %s or %@ argument; nothing when there is none to print.
bool textArg(const FormatArg* a, std::string& out) {
    if (!a) return false;
    if (const auto* s = std::get_if<std::string_view>(a)) {
        out.assign(*s);
        return true;
    }
    if (const auto* v = std::get_if<Value>(a)) {
        // A none value counts as nothing to print, so the caller writes "(null)" instead of a
        // description. Numbers and raw pointers passed directly end the same way, through the
        // final return.
        if (v->isNone()) return false;
        out = v->describe();
        return true;
    }
    return false;
}

// Rebuilds a directive from its parsed pieces, with the caller's length in place of the written
// one: "%-8.3hd" called with "lld" becomes "%-8.3lld". The caller must pass a value of exactly the
// type that lengthAndConversion names.
std::string printfText(const Directive& directive, std::string_view lengthAndConversion) {
    std::string d = "%";
    d += directive.flags;
    if (directive.width >= 0) d += std::to_string(directive.width);
    if (directive.precision >= 0) {
        d += '.';
        d += std::to_string(directive.precision);
    }
    d += lengthAndConversion;
    return d;
}

template <typename T> void appendPrintf(std::string& out, const std::string& fmt, T value) {
    std::array<char, 128> buf{};
    // snprintf returns the full length without the terminating NUL, even when the buffer was too
    // small. So n = 127 still fits in 128 bytes, and n = 128 does not.
    const int n = std::snprintf(buf.data(), buf.size(), fmt.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < buf.size()) {
        out.append(buf.data(), static_cast<std::size_t>(n));
        return;
    }
    const std::size_t start = out.size();
    // The second call also writes a NUL, so the string grows by n + 1 and is then cut back by one.
    // "%200d" grows it by 201 bytes and keeps 200.
    out.resize(start + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + start, static_cast<std::size_t>(n) + 1, fmt.c_str(), value);
    out.resize(start + static_cast<std::size_t>(n));
}

// Pads text to the field width; the precision, if any, limits the bytes shown.
void appendPadded(std::string& out, const Directive& directive, std::string_view text) {
    if (directive.precision >= 0 && text.size() > static_cast<std::size_t>(directive.precision)) {
        text = text.substr(0, static_cast<std::size_t>(directive.precision));
    }
    // Both an absent width (-1) and 0 mean no padding. Padding is always spaces; of the flags only
    // '-' matters here, so "%05s" pads as "%5s" does.
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    const bool left = directive.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
}

// Clamping comes before the narrowing to int, so a huge argument cannot wrap and the caller can
// negate the result without overflow. A missing or non-numeric argument counts as 0.
int starArg(ArgList& args) noexcept {
    const std::int64_t v = integerArg(args.next(), NumberType::i64).asI64();
    return static_cast<int>(std::clamp<std::int64_t>(v, -kMaxField, kMaxField));
}

// Caps the value at every digit, so v * 10 cannot overflow, yet still consumes all the digits:
// "99999" gives 4096 and leaves pos after the last 9. With no digits the result is 0, which makes
// "%.f" the same as "%.0f", as in C.
int readNumber(std::string_view fmt, std::size_t& pos) noexcept {
    int v = 0;
    while (pos < fmt.size() && fmt[pos] >= '0' && fmt[pos] <= '9') {
        v = std::min(v * 10 + (fmt[pos] - '0'), kMaxField);
        ++pos;
    }
    return v;
}

// Parses the directive after a '%' at fmt[pos]; false when it is not one.
bool parseDirective(std::string_view fmt, std::size_t& pos, ArgList& args, Directive& directive) {
    // A leading '0' is taken as a flag, which is why a literal width starts at '1' below: "%05d"
    // yields flag '0' and width 5.
    while (pos < fmt.size() && std::string_view("-+ #0'").find(fmt[pos]) != std::string_view::npos) {
        directive.flags += fmt[pos++];
    }
    if (pos < fmt.size() && fmt[pos] == '*') {
        ++pos;
        // The order of taking arguments follows C: width first, then precision, then the converted
        // value.
        directive.width = starArg(args);
        if (directive.width < 0) {
            // A negative width taken from the arguments means left-justify.
            directive.flags += '-';
            directive.width = -directive.width;
        }
    } else if (pos < fmt.size() && fmt[pos] >= '1' && fmt[pos] <= '9') {
        directive.width = readNumber(fmt, pos);
    }
    if (pos < fmt.size() && fmt[pos] == '.') {
        ++pos;
        if (pos < fmt.size() && fmt[pos] == '*') {
            ++pos;
            directive.precision = starArg(args);  // negative means none, as in C
        } else {
            directive.precision = readNumber(fmt, pos);
        }
    }
    const auto take = [&](char c) {
        if (pos < fmt.size() && fmt[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    // Each take consumes its letter only on a match, so the nested call tells "hh" from "h" and
    // "ll" from "l" without looking ahead.
    if (take('h'))
        directive.length = take('h') ? Length::hh : Length::h;
    else if (take('l'))
        directive.length = take('l') ? Length::ll : Length::l;
    else if (take('q'))
        directive.length = Length::ll;
    else if (take('j'))
        directive.length = Length::j;
    else if (take('z'))
        directive.length = Length::z;
    else if (take('t'))
        directive.length = Length::t;
    else if (take('L'))
        directive.length = Length::L;
    if (pos >= fmt.size()) return false;
    // Any character is accepted as the conversion; the caller decides whether it is a known one.
    directive.conversion = fmt[pos++];
    return true;
}

void appendConversion(std::string& out, const Directive& directive, ArgList& args) {
    switch (directive.conversion) {
        case 'd':
        case 'i':
            // The argument has already been narrowed to the written length, so printing it as long
            // long changes nothing and one directive form serves every length.
            appendPrintf(out, printfText(directive, "lld"),
                         static_cast<long long>(integerArg(args.next(), signedType(directive.length)).asI64()));
            return;
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const char conv[] = {'l', 'l', directive.conversion, '\0'};
            appendPrintf(
                out, printfText(directive, conv),
                static_cast<unsigned long long>(integerArg(args.next(), unsignedType(directive.length)).asU64()));
            return;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            // The length is dropped because the value passed is always a double; keeping the L of
            // "%Lf" would make snprintf read a long double.
            const char conv[] = {directive.conversion, '\0'};
            appendPrintf(out, printfText(directive, conv), doubleArg(args.next()));
            return;
        }
        case 'c': {
            const std::uint64_t code = integerArg(args.next(), NumberType::u64).asU64();
            std::string text;
            // Only %lc above ASCII is encoded as UTF-8. Everything else is cut to its low byte,
            // including plain %c and codes beyond 0x10FFFF.
            if (directive.length == Length::l && code > 0x7F && code <= 0x10FFFF) {
                appendUtf8(text, static_cast<char32_t>(code));
            } else {
                text += static_cast<char>(code);
            }
            // The precision is cleared so that it cannot cut the character: "%.0c" still prints
            // it, and an encoded one stays whole.
            Directive padding = directive;
            padding.precision = -1;
            appendPadded(out, padding, text);
            return;
        }
        case 's':
        case '@': {
            std::string text;
            if (!textArg(args.next(), text)) text = "(null)";
            appendPadded(out, directive, text);
            return;
        }
        case 'p': {
            const FormatArg* a = args.next();
            const void* const* p = a ? std::get_if<const void*>(a) : nullptr;
            Directive padding = directive;
            padding.precision = -1;
            // A missing argument, one that is not a pointer, and a null pointer all print the same
            // text.
            if (!p || !*p) {
                appendPadded(out, padding, "(nil)");
                return;
            }
            std::string text;
            // The address is formatted on its own first, so that width and '-' apply to the
            // finished text, "0x" prefix included.
            appendPrintf(text, "%#llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(*p)));
            appendPadded(out, padding, text);
            return;
        }
        // formatArgs lets through only the letters handled above. A letter added to its list but
        // not here would print nothing.
        default: break;
    }
}

}  // namespace

// Copies literal text up to each '%', then handles one directive at a time, with pos left just
// after it. Arguments that no directive takes are ignored.
std::string formatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    ArgList list(args);
    for (std::size_t pos = 0; pos < format.size();) {
        const std::size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            out.append(format.substr(pos));
            break;
        }
        out.append(format.substr(pos, percent - pos));
        pos = percent + 1;
        // Only an immediate "%%" is an escape. With anything between, as in "%5%", the second '%'
        // is parsed as an unknown conversion and the directive is printed unchanged.
        if (pos < format.size() && format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        Directive directive;
        // On failure pos has already moved, so the text is copied from percent, not from pos.
        if (!parseDirective(format, pos, list, directive)) {
            // A directive cut off by the end of the text is printed as it stands.
            out.append(format.substr(percent));
            break;
        }
        if (std::string_view("diuxXofFeEgGaAcs@p").find(directive.conversion) == std::string_view::npos) {
            // Unknown conversions (including %n, which would write to memory)
            // are printed as they stand and take no argument.
            out.append(format.substr(percent, pos - percent));
            continue;
        }
        appendConversion(out, directive, list);
    }
    return out;
}

}  // namespace pv
