// The JSON writer: one pass over the value, straight into the output string.
#include <bit>
#include <cmath>
#include <cstdint>

#include "pv/detail/float_text.hpp"
#include "pv/detail/object.hpp"
#include "pv/json.hpp"
#include "pv/utf8.hpp"

namespace pv {

namespace {

using detail::DateSeconds;
using detail::DictStore;
using detail::NullTag;
using detail::Number;

void appendString(std::string& out, std::string_view s) {
    constexpr std::string_view hex = "0123456789abcdef";
    out += '"';
    for (std::size_t pos = 0; pos < s.size();) {
        const auto c = static_cast<unsigned char>(s[pos]);
        if (c >= 0x80) {
            const std::size_t start = pos;
            if (decodeUtf8(s, pos) == kInvalidUtf8) {
                out += "\xEF\xBF\xBD";  // U+FFFD for each byte that is not UTF-8
            } else {
                out.append(s.substr(start, pos - start));
            }
            continue;
        }
        ++pos;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

bool isOneDollarMember(const DictStore& d) {
    return d.size() == 1 && d.entries().front().first.starts_with('$');
}

class Writer {
public:
    Writer(std::string& out, JsonWriteOptions options) : out_(out), typed_(options.form == JsonForm::typed), indent_(options.indent) {}

    void value(const Value& v, int depth) {
        const Object* o = Access::object(v);
        if (!o || depth > detail::kMaxDepth) {
            out_ += "null";
            return;
        }
        std::visit([&](const auto& x) { write(x, depth); }, o->payload);
    }

private:
    void write(const NullTag&, int) { out_ += "null"; }
    void write(bool b, int) { out_ += b ? "true" : "false"; }
    void write(const std::string& s, int) { appendString(out_, s); }

    void write(const Number& n, int) {
        std::string text;
        bool quoted = false;
        if (n.type == NumberType::f32) {
            const float f = n.f32();
            quoted = !std::isfinite(f);
            text = quoted ? detail::nonFiniteText(f) : detail::jsonFloatText(f);
        } else if (n.type == NumberType::f64) {
            const double d = n.f64();
            quoted = !std::isfinite(d);
            text = quoted ? detail::nonFiniteText(d) : detail::jsonFloatText(d);
        } else {
            text = isSignedType(n.type) ? std::to_string(n.i64()) : std::to_string(n.u64());
        }
        if (!typed_) {
            // A plain number cannot say NaN: its name stands in, payload dropped.
            if (quoted) appendString(out_, text.starts_with("NaN") ? "NaN" : text);
            else out_ += text;
            return;
        }
        openTag(numberTypeName(n.type));
        if (quoted) appendString(out_, text);
        else out_ += text;
        out_ += '}';
    }

    void write(const std::vector<std::uint8_t>& bytes, int) {
        if (typed_) openTag("data");
        appendString(out_, base64Encode(bytes));
        if (typed_) out_ += '}';
    }

    void write(const DateSeconds& date, int) {
        const double s = date.seconds;
        if (!typed_) {
            const std::string iso = formatIsoDate(s);
            // Outside years 0001..9999 formatIsoDate gives the plain number.
            if (std::isfinite(s) && !iso.ends_with('Z')) out_ += detail::jsonFloatText(s);
            else appendString(out_, iso);
            return;
        }
        openTag("date");
        if (!std::isfinite(s)) {
            appendString(out_, detail::nonFiniteText(s));
        } else {
            // ISO text only when it reads back as the same bits (not so for
            // -0 or outside the four-digit years); otherwise the number itself.
            const std::string iso = formatIsoDate(s);
            double back = 0;
            if (parseIsoDate(iso, back) && std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(s)) {
                appendString(out_, iso);
            } else {
                out_ += detail::jsonFloatText(s);
            }
        }
        out_ += '}';
    }

    void write(const std::vector<Value>& elements, int depth) {
        if (elements.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const Value& e : elements) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            value(e, depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void write(const DictStore& d, int depth) {
        if (typed_ && isOneDollarMember(d)) {
            // Would read back as a typed value: say it is a dictionary.
            out_ += '{';
            newline(depth + 1);
            appendString(out_, "$dict");
            colon();
            members(d, depth + 1);
            newline(depth);
            out_ += '}';
            return;
        }
        members(d, depth);
    }

    void members(const DictStore& d, int depth) {
        const auto& entries = d.entries();
        if (entries.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        for (const auto& [key, v] : entries) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            appendString(out_, key);
            colon();
            value(v, depth + 1);
        }
        newline(depth);
        out_ += '}';
    }

    void openTag(std::string_view name) {
        out_ += "{\"$";
        out_ += name;
        out_ += '"';
        colon();
    }

    void colon() { out_ += indent_ >= 0 ? ": " : ":"; }

    void newline(int depth) {
        if (indent_ < 0) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(indent_) * static_cast<std::size_t>(depth), ' ');
    }

    std::string& out_;
    bool typed_;
    int indent_;
};

}  // namespace

void appendJson(std::string& out, const Value& v, JsonWriteOptions options) { Writer(out, options).value(v, 0); }

std::string toJson(const Value& v, JsonWriteOptions options) {
    std::string out;
    appendJson(out, v, options);
    return out;
}

}  // namespace pv
