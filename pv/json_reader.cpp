// The JSON reader: the text is parsed into a tree first, and the tree turned
// into values second, because whether an object is a typed value ({"$u8": 7})
// is known only once the whole object has been seen, and a typed number must
// be read from its raw text to keep every bit.
//
// Duplicate member names: the later value wins, in the place of the first.
#include <charconv>
#include <cmath>
#include <limits>

#include "pv/detail/float_text.hpp"
#include "pv/detail/json_document.hpp"
#include "pv/json.hpp"

namespace pv {

void appendJsonPointerToken(std::string& path, std::string_view name) {
    path += '/';
    for (const char c : name) {
        if (c == '~')
            path += "~0";
        else if (c == '/')
            path += "~1";
        else
            path += c;
    }
}

namespace {

using detail::JsonNode;
using Type = JsonNode::Type;

std::string quoted(std::string_view s) {
    constexpr std::size_t kMaxShown = 64;
    std::string out = "\"";
    out.append(s.substr(0, kMaxShown));
    if (s.size() > kMaxShown) out += "...";
    out += '"';
    return out;
}

template <typename T> bool parseWhole(std::string_view text, T& out) noexcept {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

class Converter {
public:
    bool convert(const JsonNode& node, Value& out) {
        switch (node.type) {
            case Type::Null: out = Null(); return true;
            case Type::True: out = Bool(true); return true;
            case Type::False: out = Bool(false); return true;
            case Type::String: out = String(node.text); return true;
            case Type::Integer: return plainInteger(node.text, out);
            case Type::Fraction: return floating<double>(node.text, NumberType::f64, out);
            case Type::Array: return array(node, out);
            case Type::Object:
                if (node.items.size() == 1 && node.names.front().starts_with('$')) {
                    return typed(node.names.front(), node.items.front(), out);
                }
                return dictionary(node, out);
        }
        return fail("unreadable value");
    }

    // JSON Pointer of the member being converted; of the one that failed
    // once convert() has returned false.
    std::string path;
    // What is wrong there.
    std::string problem;

private:
    bool fail(std::string message) {
        problem = std::move(message);
        return false;
    }

    bool array(const JsonNode& node, Value& out) {
        std::vector<Value> elements;
        elements.reserve(node.items.size());
        const std::size_t base = path.size();
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            path += '/';
            path += std::to_string(i);
            Value v;
            if (!convert(node.items[i], v)) return false;
            path.resize(base);
            elements.push_back(std::move(v));
        }
        out = Array(std::move(elements));
        return true;
    }

    bool dictionary(const JsonNode& node, Value& out) {
        Value d = Dictionary();
        const std::size_t base = path.size();
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            appendJsonPointerToken(path, node.names[i]);
            Value v;
            if (!convert(node.items[i], v)) return false;
            path.resize(base);
            d.set(node.names[i], std::move(v));
        }
        out = std::move(d);
        return true;
    }

    bool plainInteger(const std::string& text, Value& out) {
        std::int64_t i = 0;
        if (parseWhole(text, i)) {
            out = I64(i);
            return true;
        }
        std::uint64_t u = 0;
        if (parseWhole(text, u)) {
            out = U64(u);
            return true;
        }
        return fail("integer " + text + " out of range");
    }

    template <typename F> bool floating(const std::string& text, NumberType t, Value& out) {
        static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>);
        F v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc::result_out_of_range) {
            return fail("value " + text + " out of range for " + std::string(numberTypeName(t)));
        }
        if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) {
            return fail("invalid number " + text);
        }
        if constexpr (std::is_same_v<F, float>)
            out = F32(v);
        else
            out = F64(v);
        return true;
    }

    template <typename F> bool typedFloat(std::string_view tag, const JsonNode& v, NumberType t, Value& out) {
        if (v.type == Type::Integer || v.type == Type::Fraction) return floating<F>(v.text, t, out);
        F special = 0;
        if (v.type == Type::String && detail::parseNonFinite(v.text, special)) {
            if constexpr (std::is_same_v<F, float>)
                out = F32(special);
            else
                out = F64(special);
            return true;
        }
        if (v.type == Type::String) return fail("invalid number " + quoted(v.text) + " for " + std::string(tag));
        return fail(std::string(tag) + " needs a number");
    }

    bool typedInteger(std::string_view tag, const JsonNode& v, NumberType t, Value& out) {
        if (v.type != Type::Integer) return fail(std::string(tag) + " needs an integer");
        const std::string range = "value " + v.text + " out of range for " + std::string(numberTypeName(t));
        if (isSignedType(t)) {
            std::int64_t i = 0;
            if (!parseWhole(v.text, i)) return fail(range);
            const int bits = static_cast<int>(numberTypeSize(t)) * 8;
            if (bits < 64) {
                const std::int64_t limit = std::int64_t{1} << (bits - 1);
                if (i < -limit || i >= limit) return fail(range);
            }
            out = NumberOfType(t, i);
        } else {
            std::uint64_t u = 0;
            if (v.text.starts_with('-')) {
                // "-0" is zero; any other negative number is out of range.
                if (v.text != "-0") return fail(range);
            } else if (!parseWhole(v.text, u)) {
                return fail(range);
            }
            const int bits = static_cast<int>(numberTypeSize(t)) * 8;
            if (bits < 64 && u >= (std::uint64_t{1} << bits)) return fail(range);
            out = NumberOfType(t, u);
        }
        return true;
    }

    bool typed(const std::string& tag, const JsonNode& v, Value& out) {
        static constexpr NumberType kNumberTypes[] = {
            NumberType::i8,  NumberType::i16, NumberType::i32, NumberType::i64, NumberType::u8,
            NumberType::u16, NumberType::u32, NumberType::u64, NumberType::f32, NumberType::f64};
        const std::string_view name = std::string_view(tag).substr(1);
        for (const NumberType t : kNumberTypes) {
            if (name != numberTypeName(t)) continue;
            if (t == NumberType::f32) return typedFloat<float>(tag, v, t, out);
            if (t == NumberType::f64) return typedFloat<double>(tag, v, t, out);
            return typedInteger(tag, v, t, out);
        }
        if (name == "data") {
            if (v.type != Type::String) return fail("$data needs a base64 string");
            std::vector<std::uint8_t> bytes;
            if (!base64Decode(v.text, bytes)) return fail("invalid base64 data " + quoted(v.text));
            out = Data(std::move(bytes));
            return true;
        }
        if (name == "date") {
            if (v.type == Type::Integer || v.type == Type::Fraction) {
                Value seconds;
                if (!floating<double>(v.text, NumberType::f64, seconds)) return false;
                out = Date(seconds.asF64());
                return true;
            }
            if (v.type != Type::String) return fail("$date needs a date text or a number");
            double seconds = 0;
            if (!parseIsoDate(v.text, seconds) && !detail::parseNonFinite(v.text, seconds)) {
                return fail("invalid date " + quoted(v.text));
            }
            out = Date(seconds);
            return true;
        }
        if (name == "dict") {
            if (v.type != Type::Object) return fail("$dict needs an object");
            const std::size_t base = path.size();
            appendJsonPointerToken(path, tag);
            if (!dictionary(v, out)) return false;
            path.resize(base);
            return true;
        }
        return fail("unknown type tag " + quoted(tag));
    }
};

}  // namespace

diag::Result<Value> fromJson(std::string_view text) {
    detail::JsonNode root;
    if (diag::Status parsed = detail::parseJsonDocument(text, root); !parsed) return parsed;
    Converter converter;
    Value v;
    if (!converter.convert(root, v)) {
        std::string shown = converter.path.empty() ? std::string("/") : converter.path;
        return diag::Status::inDocument(diag::Reason::BadInput, std::move(converter.path), std::move(shown),
                                        std::move(converter.problem));
    }
    return v;
}

}  // namespace pv
