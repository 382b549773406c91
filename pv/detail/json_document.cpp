/*
 * Parses one JSON text into a tree of JsonNode by recursive descent. A single cursor moves through
 * the text: value picks a reader by the next character, and array and object call back into value
 * for their children through items. A reader that fails records a message, leaves the cursor where
 * the error is to be reported and returns false, which unwinds the whole descent. document then
 * turns the cursor into a line and column for the status. Numbers are checked for form but kept as
 * text, so no precision is lost here.
 */
#include "pv/detail/json_document.hpp"

#include "pv/utf8.hpp"

namespace pv::detail {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    diag::Status document(JsonNode& root) {
        skipSpace();
        if (value(root, 0)) {
            skipSpace();
            if (pos_ == text_.size()) return diag::Status::success();
            fail("unexpected text after the document");
        }
        // Reached by a failed value as well as by trailing text; both have set message_ and
        // reason_, and the position is wherever the cursor stopped.
        return diag::Status::described(
            reason_, "line " + std::to_string(line_) + ", column " + std::to_string(column()), std::move(message_));
    }

private:
    // Returns false so that a reader can record the error and give up in one return statement.
    bool fail(std::string message, diag::Reason reason = diag::Reason::Malformed) {
        message_ = std::move(message);
        reason_ = reason;
        return false;
    }

    bool failHere(std::string_view what) {
        if (pos_ >= text_.size()) return fail("unexpected end of input");
        const auto c = static_cast<unsigned char>(text_[pos_]);
        // Printable ASCII is quoted as it stands; other bytes are shown in hex, such as 0x0a, so
        // the message itself stays printable.
        if (c >= 0x20 && c < 0x7F)
            return fail("unexpected character '" + std::string(1, static_cast<char>(c)) + "'" + std::string(what));
        constexpr std::string_view hex = "0123456789abcdef";
        return fail(std::string("unexpected byte 0x") + hex[c >> 4] + hex[c & 0xF] + std::string(what));
    }

    // Counted in bytes from 1, so a two-byte character earlier on the line moves the column by
    // two.
    std::size_t column() const noexcept { return pos_ - lineStart_ + 1; }

    void skipSpace() noexcept {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // The only place lines are counted. That is enough, because a raw line feed inside a
            // string is refused and no other token can contain one.
            if (c == '\n') {
                ++line_;
                lineStart_ = pos_ + 1;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    // Leaves the cursor alone on a mismatch, so the error for "trux" names the 't' that starts the
    // word.
    bool literal(std::string_view word) noexcept {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // Expects leading space to be skipped already and node to be fresh, since strings and children
    // are appended to it. depth counts the containers around this value: the root has 0, and an
    // array at the root passes 1 to enter.
    bool value(JsonNode& node, int depth) {
        if (pos_ >= text_.size()) return fail("unexpected end of input");
        switch (text_[pos_]) {
            case '{': return object(node, depth + 1);
            case '[': return array(node, depth + 1);
            case '"': node.type = JsonNode::Type::String; return string(node.text);
            case 't': node.type = JsonNode::Type::True; return literal("true") || failHere(" in a literal");
            case 'f': node.type = JsonNode::Type::False; return literal("false") || failHere(" in a literal");
            case 'n': node.type = JsonNode::Type::Null; return literal("null") || failHere(" in a literal");
            default:
                if (text_[pos_] == '-' || (text_[pos_] >= '0' && text_[pos_] <= '9')) return number(node);
                return failHere("");
        }
    }

    bool enter(int depth) {
        // Bounds the recursion, and with it the stack that hostile or broken input can use. The
        // test comes before the cursor moves, so the error points at the bracket that is one level
        // too deep.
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
        // The close is accepted without an item only here, before the first one. After a comma the
        // loop demands another item, so "[]" passes while "[1,]" fails at the ']'.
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

    bool array(JsonNode& node, int depth) {
        node.type = JsonNode::Type::Array;
        return items(depth, ']', ", expected ',' or ']'", [&] {
            node.items.emplace_back();
            // The reference to the new child stays valid during the recursion, which appends only
            // to the child's own lists.
            return value(node.items.back(), depth);
        });
    }

    bool object(JsonNode& node, int depth) {
        node.type = JsonNode::Type::Object;
        return items(depth, '}', ", expected ',' or '}'", [&] {
            if (pos_ >= text_.size() || text_[pos_] != '"') return failHere(", expected a member name");
            // The name goes in before its value, so names[i] belongs to items[i] once the object
            // is read. A repeated name is not looked for: both members are kept, in text order.
            node.names.emplace_back();
            if (!string(node.names.back())) return false;
            skipSpace();
            if (!take(':')) return failHere(", expected ':'");
            skipSpace();
            node.items.emplace_back();
            return value(node.items.back(), depth);
        });
    }

    bool digits() noexcept {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    bool number(JsonNode& node) {
        const std::size_t start = pos_;
        node.type = JsonNode::Type::Integer;
        if (text_[pos_] == '-') ++pos_;
        // A leading zero ends the integer part. In "[01]" the number is "0", and items then
        // rejects the '1' where it expects a comma or the close.
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return failHere(" in a number");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            // Form decides the type, not value: "1.0" and "1e5" are both Fraction, while "-0"
            // stays Integer.
            node.type = JsonNode::Type::Fraction;
            if (!digits()) return failHere(" in a number");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            node.type = JsonNode::Type::Fraction;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return failHere(" in a number");
        }
        node.text.assign(text_.substr(start, pos_ - start));
        return true;
    }

    // Reads exactly four hex digits in either case; the cursor and out change only when all four
    // are good, so a caller can try it and step back.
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

    // Called with the cursor on the character after the backslash, which string has checked to
    // exist.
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
            // Steps back onto the character already consumed, so that failHere names it and the
            // column matches.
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

    bool string(std::string& out) {
        ++pos_;  // opening quote
        for (;;) {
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
            } else if (c < 0x80) {
                out += static_cast<char>(c);
                ++pos_;
            } else {
                const std::size_t start = pos_;
                // Decoding serves only to validate and to find the sequence's end; the original
                // bytes are then copied unchanged. On failure the cursor returns to the first byte
                // for the error position.
                if (decodeUtf8(text_, pos_) == kInvalidUtf8) {
                    pos_ = start;
                    return fail("invalid UTF-8 in a string");
                }
                out.append(text_.substr(start, pos_ - start));
            }
        }
    }

    std::string_view text_;
    // Byte offset of the next unread character. It must not pass the end of text_, or the unsigned
    // subtraction in hex4 would wrap.
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::string message_;
    diag::Reason reason_ = diag::Reason::Malformed;
};

}  // namespace

diag::Status parseJsonDocument(std::string_view text, JsonNode& root) {
    // Clears what an earlier parse left, since the readers append. After a failure root holds
    // whatever was read up to the error, so the status must be checked before the tree is used.
    root = JsonNode{};
    return Parser(text).document(root);
}

}  // namespace pv::detail
