// The JSON reader, one pass over the text straight into values.
//
// Whether an object is a typed value ({"$u8": 7}) is known only once the
// object closes after its one member, and a typed number must be read from
// its raw text to keep every bit. So the value of an object's first member,
// when that member's name starts with '$', is kept as a small raw tree (every
// number's text as written) and turned into a value once the object is seen
// whole: the typed value when the object ends there, an ordinary member when
// a second member follows.
//
// What a failure reports does not depend on the order the text is read in: a
// syntax error anywhere wins over a member that does not make a value, and of
// those the first in document order is the one named. The JSON Pointer of a
// member is written out only for the member that fails.
//
// Duplicate member names: the later value wins, in the place of the first.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pv/detail/float_text.hpp"
#include "pv/detail/json_limits.hpp"
#include "pv/json.hpp"
#include "pv/utf8.hpp"

namespace pv {

void appendJsonPointerToken(std::string& path, std::string_view name) {
    path.reserve(path.size() + 1 + name.size());
    path += '/';
    // Runs without '~' and '/' go over whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c != '~' && c != '/') continue;
        path.append(name.data() + run, i - run);
        path += c == '~' ? "~0" : "~1";
        run = i + 1;
    }
    path.append(name.data() + run, name.size() - run);
}

namespace {

using detail::kMaxJsonDepth;

// A JSON text as written: the value of a '$' member until its object is seen whole.
struct RawNode {
    enum class Type : std::uint8_t { Null, True, False, Integer, Fraction, String, Array, Object };
    Type type = Type::Null;
    std::string text;                // string contents, or a number's raw text
    std::vector<RawNode> items;      // array elements, or object member values
    std::vector<std::string> names;  // object member names, parallel to items
};

using Type = RawNode::Type;

std::string quoted(std::string_view s) {
    constexpr std::size_t kMaxShown = 64;
    std::string out = "\"";
    out.append(s.substr(0, kMaxShown));
    if (s.size() > kMaxShown) out += "...";
    out += '"';
    return out;
}

// The bytes of a word read from memory in text order, first byte lowest.
constexpr std::uint64_t littleEndian(std::uint64_t w) noexcept {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(w);
    return w;
}

template <typename T> bool parseWhole(std::string_view text, T& out) noexcept {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

// Where the run of bytes a string holds as they are (printable ASCII other
// than the quote and the backslash) ends, from `pos`: eight bytes at a time,
// the last few read into a word padded with zero bytes, which end a run.
std::size_t plainRunEnd(std::string_view text, std::size_t pos) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // The high bit of each byte below n (n <= 0x80). Borrows run upwards
    // only, so the lowest bit set marks the first such byte exactly.
    const auto below = [](std::uint64_t w, std::uint64_t n) { return (w - kOnes * n) & ~w & kHigh; };
    for (;;) {
        const std::size_t left = text.size() - pos;
        std::uint64_t w = 0;
        // A whole word is one load; only the last few bytes take the padded copy.
        if (left >= 8)
            std::memcpy(&w, text.data() + pos, 8);
        else
            std::memcpy(&w, text.data() + pos, left);
        w = littleEndian(w);
        const std::uint64_t special =
            (w & kHigh) | below(w, 0x20) | below(w ^ (kOnes * '"'), 1) | below(w ^ (kOnes * '\\'), 1);
        if (special == 0) {
            pos += 8;
            continue;
        }
        return pos + static_cast<std::size_t>(std::countr_zero(special) / 8);
    }
}

// Turns raw text and raw trees into values; on failure `problem` says what is
// wrong and `path` is the JSON Pointer, below the tree converted, of where.
class Converter {
public:
    bool convert(const RawNode& node, Value& out) {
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

    bool plainInteger(std::string_view text, Value& out) {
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
        return fail("integer " + std::string(text) + " out of range");
    }

    template <typename F> bool floating(std::string_view text, NumberType t, Value& out) {
        static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>);
        F v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc::result_out_of_range) {
            return fail("value " + std::string(text) + " out of range for " + std::string(numberTypeName(t)));
        }
        if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) {
            return fail("invalid number " + std::string(text));
        }
        if constexpr (std::is_same_v<F, float>)
            out = F32(v);
        else
            out = F64(v);
        return true;
    }

    // The one-member object {tag: v}.
    bool typed(const std::string& tag, const RawNode& v, Value& out) {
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

    std::string path;
    std::string problem;

private:
    bool fail(std::string message) {
        problem = std::move(message);
        return false;
    }

    bool array(const RawNode& node, Value& out) {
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

    bool dictionary(const RawNode& node, Value& out) {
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

    template <typename F> bool typedFloat(std::string_view tag, const RawNode& v, NumberType t, Value& out) {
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

    bool typedInteger(std::string_view tag, const RawNode& v, NumberType t, Value& out) {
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
};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {
        members_.reserve(32);
        elements_.reserve(16);
    }

    diag::Result<Value> document() {
        skipSpace();
        Value v;
        if (value(v, 0)) {
            skipSpace();
            if (pos_ == text_.size()) {
                if (!problem_.has) return v;
                std::string shown = problem_.path.empty() ? std::string("/") : problem_.path;
                return diag::Status::inDocument(diag::Reason::BadInput, std::move(problem_.path), std::move(shown),
                                                std::move(problem_.what));
            }
            fail("unexpected text after the document");
        }
        return diag::Status::described(
            reason_, "line " + std::to_string(line_) + ", column " + std::to_string(column()), std::move(message_));
    }

private:
    // ---- the text ----

    bool fail(std::string message, diag::Reason reason = diag::Reason::Malformed) {
        message_ = std::move(message);
        reason_ = reason;
        return false;
    }

    bool failHere(std::string_view what) {
        if (pos_ >= text_.size()) return fail("unexpected end of input");
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c >= 0x20 && c < 0x7F)
            return fail("unexpected character '" + std::string(1, static_cast<char>(c)) + "'" + std::string(what));
        constexpr std::string_view hex = "0123456789abcdef";
        return fail(std::string("unexpected byte 0x") + hex[c >> 4] + hex[c & 0xF] + std::string(what));
    }

    std::size_t column() const noexcept { return pos_ - lineStart_ + 1; }

    void skipSpace() noexcept {
        // Runs of spaces (indentation) go first, one compare a byte.
        while (pos_ < text_.size()) {
            while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
            if (pos_ >= text_.size()) return;
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                lineStart_ = pos_ + 1;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    bool literal(std::string_view word) noexcept {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool enter(int depth) {
        if (depth > kMaxJsonDepth) {
            return fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", diag::Reason::TooDeep);
        }
        ++pos_;
        skipSpace();
        return true;
    }

    // Takes c when it stands next.
    bool take(char c) noexcept {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // The items of an array or an object up to `close`, each read by `item`
    // and followed by ',' or the close.
    template <typename Item> bool items(int depth, char close, std::string_view expected, Item item) {
        if (!enter(depth)) return false;
        if (take(close)) return true;
        for (;;) {
            if (!item()) return false;
            skipSpace();
            if (take(',')) {
                skipSpace();
                continue;
            }
            if (take(close)) return true;
            return failHere(expected);
        }
    }

    bool digits() noexcept {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    // A number's text as written, and whether it has a fraction or an exponent.
    bool number(std::string_view& raw, bool& fraction) {
        const std::size_t start = pos_;
        fraction = false;
        if (text_[pos_] == '-') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return failHere(" in a number");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            fraction = true;
            if (!digits()) return failHere(" in a number");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            fraction = true;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return failHere(" in a number");
        }
        raw = text_.substr(start, pos_ - start);
        return true;
    }

    static bool startsNumber(char c) noexcept { return c == '-' || (c >= '0' && c <= '9'); }

    bool hex4(char32_t& out) noexcept {
        if (text_.size() - pos_ < 4) return false;
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_ + static_cast<std::size_t>(i)];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<char32_t>(c - 'A' + 10);
            else
                return false;
        }
        pos_ += 4;
        out = v;
        return true;
    }

    bool escape(std::string& out) {
        const char c = text_[pos_++];
        switch (c) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: --pos_; return failHere(" in an escape sequence");
        }
        char32_t cp = 0;
        if (!hex4(cp)) return fail("invalid \\u escape");
        if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            const std::size_t save = pos_;
            pos_ += 2;
            char32_t low = 0;
            if (hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
                pos_ = save;  // the next escape stands on its own
            }
        }
        // A surrogate left without its partner is no character.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        appendUtf8(out, cp);
        return true;
    }

    // Appends the string's contents to `out` (the opening quote stands next).
    bool string(std::string& out) {
        ++pos_;  // opening quote
        for (;;) {
            const std::size_t run = pos_;
            pos_ = plainRunEnd(text_, pos_);
            out.append(text_.data() + run, pos_ - run);
            if (pos_ >= text_.size()) return fail("unterminated string");
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c == '\\') {
                ++pos_;
                if (pos_ >= text_.size()) return fail("unterminated string");
                if (!escape(out)) return false;
            } else if (c < 0x20) {
                return failHere(" in a string");
            } else {
                const std::size_t start = pos_;
                if (decodeUtf8(text_, pos_) == kInvalidUtf8) {
                    pos_ = start;
                    return fail("invalid UTF-8 in a string");
                }
                out.append(text_.substr(start, pos_ - start));
            }
        }
    }

    // The string's contents (the opening quote stands next): a view of the
    // text itself when it holds nothing to decode, else of `scratch`.
    bool stringText(std::string& scratch, std::string_view& out) {
        const std::size_t start = pos_ + 1;
        const std::size_t end = plainRunEnd(text_, start);
        if (end < text_.size() && text_[end] == '"') {
            out = text_.substr(start, end - start);
            pos_ = end + 1;
            return true;
        }
        scratch.clear();
        if (!string(scratch)) return false;
        out = scratch;
        return true;
    }

    // A member name up to its ':' and the space after it.
    bool memberName(std::string& scratch, std::string_view& name) {
        if (pos_ >= text_.size() || text_[pos_] != '"') return failHere(", expected a member name");
        if (!stringText(scratch, name)) return false;
        skipSpace();
        if (!take(':')) return failHere(", expected ':'");
        skipSpace();
        return true;
    }

    // ---- raw trees ----

    bool raw(RawNode& node, int depth) {
        if (pos_ >= text_.size()) return fail("unexpected end of input");
        switch (text_[pos_]) {
            case '{':
                node.type = Type::Object;
                return items(depth + 1, '}', ", expected ',' or '}'", [&] {
                    std::string_view name;
                    if (!memberName(node.names.emplace_back(), name)) return false;
                    if (name.data() != node.names.back().data()) node.names.back().assign(name);
                    node.items.emplace_back();
                    return raw(node.items.back(), depth + 1);
                });
            case '[':
                node.type = Type::Array;
                return items(depth + 1, ']', ", expected ',' or ']'", [&] {
                    node.items.emplace_back();
                    return raw(node.items.back(), depth + 1);
                });
            case '"': node.type = Type::String; return string(node.text);
            case 't': node.type = Type::True; return literal("true") || failHere(" in a literal");
            case 'f': node.type = Type::False; return literal("false") || failHere(" in a literal");
            case 'n': node.type = Type::Null; return literal("null") || failHere(" in a literal");
            default: {
                if (!startsNumber(text_[pos_])) return failHere("");
                std::string_view text;
                bool fraction = false;
                if (!number(text, fraction)) return false;
                node.type = fraction ? Type::Fraction : Type::Integer;
                node.text.assign(text);
                return true;
            }
        }
    }

    // ---- values ----

    bool value(Value& out, int depth) {
        if (pos_ >= text_.size()) return fail("unexpected end of input");
        switch (text_[pos_]) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': {
                std::string scratch;
                std::string_view s;
                if (!stringText(scratch, s)) return false;
                out = s.data() == scratch.data() ? String(std::move(scratch)) : String(s);
                return true;
            }
            case 't':
                if (!literal("true")) return failHere(" in a literal");
                out = Bool(true);
                return true;
            case 'f':
                if (!literal("false")) return failHere(" in a literal");
                out = Bool(false);
                return true;
            case 'n':
                if (!literal("null")) return failHere(" in a literal");
                out = Null();
                return true;
            default: {
                if (!startsNumber(text_[pos_])) return failHere("");
                std::string_view text;
                bool fraction = false;
                if (!number(text, fraction)) return false;
                Converter c;
                const bool made = fraction ? c.floating<double>(text, NumberType::f64, out) : c.plainInteger(text, out);
                if (!made) noteProblem(c);
                return true;
            }
        }
    }

    // An array's elements wait on a stack shared by every array being read,
    // so that each array is made once, at its size, when it closes.
    bool array(Value& out, int depth) {
        const std::size_t base = elements_.size();
        const bool read = items(depth, ']', ", expected ',' or ']'", [&] {
            path_.push_back({{}, elements_.size() - base, false});
            Value v;
            const bool ok = value(v, depth);
            path_.pop_back();
            if (ok) elements_.push_back(std::move(v));
            return ok;
        });
        if (!read) return false;
        const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(base);
        out = Array(std::vector<Value>(std::make_move_iterator(first), std::make_move_iterator(elements_.end())));
        elements_.erase(first, elements_.end());
        return true;
    }

    // An object's members wait on a stack shared by every object being read:
    // its dictionary is made when it closes, with room for exactly its
    // members, and none at all for a typed value.
    bool object(Value& out, int depth) {
        const std::size_t base = members_.size();
        std::size_t count = 0;
        std::string tag;  // the first member's name, when it starts with '$'
        RawNode first;    // and its value as written
        bool pending = false;
        std::string scratch;
        std::string_view name;
        const bool read = items(depth, '}', ", expected ',' or '}'", [&] {
            if (!memberName(scratch, name)) return false;
            if (pending) {
                // A second member: the first was an ordinary one.
                pending = false;
                path_.push_back({tag, 0, true});
                Converter c;
                Value v;
                if (!c.convert(first, v)) noteProblem(c);
                path_.pop_back();
                members_.push_back({Key(tag), std::move(v)});
            }
            if (count++ == 0 && name.starts_with('$')) {
                tag.assign(name);
                pending = true;
                return raw(first, depth);
            }
            path_.push_back({name, 0, true});
            Value v;
            const bool ok = value(v, depth);
            path_.pop_back();
            if (ok) members_.push_back({Key(name), std::move(v)});
            return ok;
        });
        if (!read) return false;
        if (pending) {
            Converter c;
            if (!c.typed(tag, first, out)) noteProblem(c);
            return true;
        }
        Value d = Dictionary();
        // Later members of the same name replace earlier ones in place, as
        // set() does, so the members go in one by one, in order.
        if (members_.size() > base) d.reserve(members_.size() - base);
        for (std::size_t i = base; i < members_.size(); ++i) {
            d.setKey(std::move(members_[i].first), std::move(members_[i].second));
        }
        members_.resize(base);
        out = std::move(d);
        return true;
    }

    // ---- members that make no value ----

    // One step of the JSON Pointer to the value being read: a member name, or
    // an array index when there is no name.
    struct Step {
        std::string_view name;
        std::size_t index;
        bool named;
    };

    // Keeps the first member in document order that made no value, with the
    // converter's own path below the value being read.
    void noteProblem(Converter& c) {
        if (problem_.has) return;
        problem_.has = true;
        for (const Step& step : path_) {
            if (step.named) {
                appendJsonPointerToken(problem_.path, step.name);
            } else {
                problem_.path += '/';
                problem_.path += std::to_string(step.index);
            }
        }
        problem_.path += c.path;
        problem_.what = std::move(c.problem);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::string message_;
    diag::Reason reason_ = diag::Reason::Malformed;

    std::vector<Step> path_;
    // Members and elements read but not yet in their container (see object() and array()).
    std::vector<Entry> members_;
    std::vector<Value> elements_;
    struct {
        bool has = false;
        std::string path;
        std::string what;
    } problem_;
};

}  // namespace

diag::Result<Value> fromJson(std::string_view text) { return Reader(text).document(); }

}  // namespace pv
