// The JSON writer: one pass over the value, straight into the output string.
#include <bit>
#include <cmath>
#include <cstdint>

#include "pv/detail/float_text.hpp"
#include "pv/detail/json_limits.hpp"
#include "pv/detail/object.hpp"
#include "pv/json.hpp"
#include "pv/utf8.hpp"

namespace pv {

namespace {

using detail::DictStore;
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

// Uses the reader's own test for a typed value: exactly one member, and a name starting with '$'.
// Any such name counts, not just the known tags, because the reader rejects an unknown tag instead
// of taking the object as a dictionary.
bool isOneDollarMember(const DictStore& d) { return d.size() == 1 && d.entries().front().first.starts_with('$'); }

// One escaped step with its leading slash: the key "a/b" gives "/a~1b".
std::string pointerStep(std::string_view key) {
    std::string step;
    appendJsonPointerToken(step, key);
    return step;
}

// Writes one value. Every '[' or '{' it opens, the one-member objects of the
// typed form included, counts as a level the way the reader counts them, so
// whatever the writer finishes the reader reads back; a value nested deeper
// than that (or one that holds itself) stops the writer with an error.
class Writer {
public:
    Writer(std::string& out, JsonWriteOptions options, bool cutOff = false)
        : out_(out), typed_(options.form == JsonForm::typed), indent_(options.indent), cutOff_(cutOff) {}

    // depth serves only the indentation; the nesting limit is checked against levels_ in open().
    // The two can differ, since a typed number or date opens a level without being indented. After
    // a nested call the caller has to test failed_ before writing more.
    void value(const Value& v, int depth) {
        switch (v.isNone() ? Kind::Null : v.kind()) {
            case Kind::Null: out_ += "null"; break;
            case Kind::Boolean: out_ += v.asBool() ? "true" : "false"; break;
            case Kind::Number: write(Access::numberOf(v)); break;
            case Kind::String: appendString(out_, v.str()); break;
            case Kind::Data: writeData(v.bytes()); break;
            case Kind::Date: writeDate(v.dateSeconds()); break;
            case Kind::Array: write(v.elements(), depth); break;
            case Kind::Dictionary: write(*Access::dictionary(v), depth); break;
        }
    }

    bool failed() const noexcept { return failed_; }
    // JSON Pointer of the value that went too deep, built as the writer
    // unwinds from it.
    std::string failedPath() const {
        std::string path;
        // Steps are stored innermost first, so they are joined backwards: "/0" then "/a" becomes
        // "/a/0".
        for (auto it = failedSteps_.rbegin(); it != failedSteps_.rend(); ++it) path += *it;
        return path;
    }

private:
    // false (and the writer stops) when one more level would be too deep.
    bool open(char bracket) {
        if (failed_) return false;
        // Tested before counting, so exactly kMaxJsonDepth brackets can be open at once and the
        // next is refused. With cutOff_ the "null" takes the place of the whole value and failed_
        // stays unset, so the enclosing container carries on with its next item. Every true result
        // needs one matching close(), unless the writer fails in between.
        if (levels_ >= detail::kMaxJsonDepth) {
            if (cutOff_)
                out_ += "null";
            else
                failed_ = true;
            return false;
        }
        ++levels_;
        out_ += bracket;
        return true;
    }
    void close(char bracket) {
        --levels_;
        out_ += bracket;
    }

    void write(const Number& n) {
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
            // Signed and unsigned values are fetched separately, since a u64 above the int64
            // maximum would otherwise print as negative.
            text = isSignedType(n.type) ? std::to_string(n.i64()) : std::to_string(n.u64());
        }
        if (!typed_) {
            // A plain number cannot say NaN: its name stands in, payload dropped.
            if (quoted)
                appendString(out_, text.starts_with("NaN") ? "NaN" : text);
            else
                out_ += text;
            return;
        }
        // A u8 of 7 becomes {"$u8":7}: openTag writes everything up to the colon, then come the
        // bare digits and the brace. It stays on one line even when indenting.
        if (!openTag(numberTypeName(n.type))) return;
        if (quoted)
            appendString(out_, text);
        else
            out_ += text;
        close('}');
    }

    void writeData(std::span<const std::uint8_t> bytes) {
        if (typed_ && !openTag("data")) return;
        appendString(out_, base64Encode(bytes));
        if (typed_) close('}');
    }

    void writeDate(double s) {
        if (!typed_) {
            const std::string iso = formatIsoDate(s);
            // Outside years 0001..9999 formatIsoDate gives the plain number.
            if (std::isfinite(s) && !iso.ends_with('Z'))
                out_ += detail::jsonFloatText(s);
            else
                appendString(out_, iso);
            return;
        }
        if (!openTag("date")) return;
        if (!std::isfinite(s)) {
            appendString(out_, detail::nonFiniteText(s));
        } else {
            // ISO text only when it reads back as the same bits (not so for
            // -0 or outside the four-digit years); otherwise the number itself.
            const std::string iso = formatIsoDate(s);
            double back = 0;
            // Compared as bits because == calls -0.0 and 0.0 equal, which would lose the sign.
            if (parseIsoDate(iso, back) && std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(s)) {
                appendString(out_, iso);
            } else {
                out_ += detail::jsonFloatText(s);
            }
        }
        close('}');
    }

    void write(const std::vector<Value>& elements, int depth) {
        if (elements.empty()) {
            if (open('[')) close(']');
            return;
        }
        if (!open('[')) return;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i != 0) out_ += ',';
            newline(depth + 1);
            value(elements[i], depth + 1);
            // The bracket stays open and the output incomplete on failure; the functions that
            // started the writer discard or cut back the text.
            if (failed_) {
                std::string step(1, '/');
                step += std::to_string(i);
                failedSteps_.push_back(std::move(step));
                return;
            }
        }
        newline(depth);
        close(']');
    }

    void write(const DictStore& d, int depth) {
        // In typed form {"$x":1} is written as {"$dict":{"$x":1}}, which takes two levels. The
        // reader converts the object under $dict directly as a dictionary, so the inner '$' name
        // is not taken for a tag again.
        if (typed_ && isOneDollarMember(d)) {
            // Would read back as a typed value: say it is a dictionary.
            if (!open('{')) return;
            newline(depth + 1);
            appendString(out_, "$dict");
            colon();
            members(d, depth + 1);
            if (failed_) {
                failedSteps_.push_back("/$dict");
                return;
            }
            newline(depth);
            close('}');
            return;
        }
        members(d, depth);
    }

    void members(const DictStore& d, int depth) {
        const auto& entries = d.entries();
        if (entries.empty()) {
            if (open('{')) close('}');
            return;
        }
        // When open() itself fails no step is added here; the caller adds the one leading to this
        // dictionary, so the path ends at the container that did not fit.
        if (!open('{')) return;
        bool first = true;
        for (const auto& [key, v] : entries) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            appendString(out_, key);
            colon();
            value(v, depth + 1);
            if (failed_) {
                failedSteps_.push_back(pointerStep(key));
                return;
            }
        }
        newline(depth);
        close('}');
    }

    // The name goes out unescaped, so it must hold nothing that JSON would escape. On true the
    // caller writes one value and then close('}').
    bool openTag(std::string_view name) {
        if (!open('{')) return false;
        out_ += "\"$";
        out_ += name;
        out_ += '"';
        colon();
        return true;
    }

    void colon() { out_ += indent_ >= 0 ? ": " : ":"; }

    void newline(int depth) {
        // A negative indent means compact output. Zero still breaks lines, without leading spaces;
        // indent 2 at depth 3 gives six.
        if (indent_ < 0) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(indent_) * static_cast<std::size_t>(depth), ' ');
    }

    std::string& out_;
    bool typed_;
    int indent_;
    // A description for people, not a document: too deep becomes null.
    bool cutOff_;
    // Brackets open at this moment, typed wrappers included.
    int levels_ = 0;
    bool failed_ = false;
    std::vector<std::string> failedSteps_;
};

}  // namespace

namespace {

diag::Status tooDeep(const Writer& writer) {
    std::string path = writer.failedPath();
    // Copied before path is moved from, as both arguments carry the same text.
    std::string what = path;
    return diag::Status::inDocument(diag::Reason::TooDeep, std::move(path), std::move(what),
                                    "nesting deeper than " + std::to_string(detail::kMaxJsonDepth) + " levels");
}

}  // namespace

diag::Result<std::string> writeJson(const Value& v, JsonWriteOptions options) {
    std::string text;
    Writer writer(text, options);
    writer.value(v, 0);
    if (writer.failed()) return tooDeep(writer);
    return text;
}

diag::Status appendJson(std::string& out, const Value& v, JsonWriteOptions options) {
    const std::size_t size = out.size();
    Writer writer(out, options);
    writer.value(v, 0);
    if (!writer.failed()) return diag::Status::success();
    // Drops the partial output, leaving the caller's earlier text as it was.
    out.resize(size);
    return tooDeep(writer);
}

std::string toJson(const Value& v, JsonWriteOptions options) {
    diag::Result<std::string> written = writeJson(v, options);
    // An empty result means the value was nested too deep; even an empty string value is written
    // as two quotes.
    return written ? std::move(written).value() : std::string();
}

namespace detail {
std::string describeAsJson(const Value& v) {
    std::string out;
    // With cutOff set failed_ is never raised, so there is nothing to check, and a value that
    // holds itself ends in null at the depth limit.
    Writer(out, {}, true).value(v, 0);
    return out;
}
}  // namespace detail

}  // namespace pv
