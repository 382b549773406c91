// The key of a dictionary entry. Short keys (up to kInlineCapacity bytes, which
// every key of the generated counter tables fits) live inside the key itself,
// so storing them allocates nothing. A key can also refer to text that lives
// for the whole process, such as a name of a generated table, without copying
// it. Longer keys are copied to the heap.
//
// A key compares, hashes and prints as its text; how it is stored never shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "pv/short_copy.hpp"

namespace pv {

class Key {
public:
    static constexpr std::size_t kInlineCapacity = 47;

    Key() noexcept { meta_ = 0; }
    // A copy of the text (inline when it fits). Implicit, so that a key can be
    // given wherever a string is.
    Key(std::string_view text) { assign(text); }  // NOLINT(google-explicit-constructor)
    Key(const char* text) : Key(std::string_view(text != nullptr ? text : "")) {}  // NOLINT
    Key(const std::string& text) : Key(std::string_view(text)) {}                  // NOLINT
    // A key that refers to `text` without copying it; the text must outlive
    // every copy of the key (static names of generated tables). Short text is
    // kept inline all the same, where reading it is cheapest.
    static Key referring(std::string_view text) noexcept {
        Key k;
        if (text.size() <= kInlineCapacity) {
            k.setInline(text);
        } else {
            k.setOutside(text.data(), text.size(), kStatic);
        }
        return k;
    }

    Key(const Key& other) { copyFrom(other); }
    Key(Key&& other) noexcept {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        meta_ = other.meta_;
        other.meta_ = 0;
    }
    Key& operator=(const Key& other) {
        if (this != &other) {
            Key copy(other);
            swap(copy);
        }
        return *this;
    }
    Key& operator=(Key&& other) noexcept {
        if (this != &other) {
            Key moved(std::move(other));
            swap(moved);
        }
        return *this;
    }
    ~Key() {
        if (meta_ == kHeap) delete[] outsideData();
    }

    std::string_view view() const noexcept {
        if (meta_ <= kInlineCapacity) return {raw_, meta_};
        return {outsideData(), outsideSize()};
    }
    operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
    std::string str() const { return std::string(view()); }
    const char* data() const noexcept { return view().data(); }
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return size() == 0; }
    // The read-only part of a string's interface, for callers that took keys
    // as strings.
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    bool starts_with(char c) const noexcept { return view().starts_with(c); }
    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    char front() const noexcept { return view().front(); }
    char back() const noexcept { return view().back(); }
    char operator[](std::size_t i) const noexcept { return view()[i]; }
    std::string_view substr(std::size_t pos, std::size_t n = std::string_view::npos) const {
        return view().substr(pos, n);
    }
    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    std::size_t rfind(char c, std::size_t pos = std::string_view::npos) const noexcept { return view().rfind(c, pos); }
    std::string_view::const_iterator begin() const noexcept { return view().begin(); }
    std::string_view::const_iterator end() const noexcept { return view().end(); }
    // True when the text is inside the key (no pointer to follow).
    bool isInline() const noexcept { return meta_ <= kInlineCapacity; }
    // True when the key owns a copy on the heap (its destruction frees it).
    bool ownsHeapText() const noexcept { return meta_ == kHeap; }

    void swap(Key& other) noexcept {
        char raw[sizeof raw_];
        std::memcpy(raw, raw_, sizeof raw_);
        std::memcpy(raw_, other.raw_, sizeof raw_);
        std::memcpy(other.raw_, raw, sizeof raw_);
        std::swap(meta_, other.meta_);
    }

    friend bool operator==(const Key& a, const Key& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const Key& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const Key& a, const char* b) noexcept { return a.view() == std::string_view(b); }
    friend bool operator==(const Key& a, const std::string& b) noexcept { return a.view() == b; }
    friend auto operator<=>(const Key& a, const Key& b) noexcept { return a.view() <=> b.view(); }
    friend auto operator<=>(const Key& a, std::string_view b) noexcept { return a.view() <=> b; }
    friend std::string operator+(const std::string& a, const Key& b) { return a + std::string(b.view()); }
    friend std::string operator+(const Key& a, const std::string& b) { return std::string(a.view()) + b; }
    friend std::string operator+(const char* a, const Key& b) { return std::string(a) + std::string(b.view()); }
    friend std::string operator+(const Key& a, const char* b) { return std::string(a.view()) + b; }
    friend std::ostream& operator<<(std::ostream& os, const Key& k);

private:
    static constexpr std::uint8_t kStatic = 0x80;
    static constexpr std::uint8_t kHeap = 0x81;

    void setInline(std::string_view text) noexcept {
        pv::copyShort(raw_, text.data(), text.size());
        meta_ = static_cast<std::uint8_t>(text.size());
    }
    void setOutside(const char* p, std::size_t n, std::uint8_t how) noexcept {
        std::memcpy(raw_, &p, sizeof p);
        std::memcpy(raw_ + sizeof p, &n, sizeof n);
        meta_ = how;
    }
    const char* outsideData() const noexcept {
        const char* p;
        std::memcpy(&p, raw_, sizeof p);
        return p;
    }
    std::size_t outsideSize() const noexcept {
        std::size_t n;
        std::memcpy(&n, raw_ + sizeof(const char*), sizeof n);
        return n;
    }
    void assign(std::string_view text) {
        if (text.size() <= kInlineCapacity) {
            setInline(text);
            return;
        }
        char* p = new char[text.size()];
        std::memcpy(p, text.data(), text.size());
        setOutside(p, text.size(), kHeap);
    }
    void copyFrom(const Key& other) {
        if (other.meta_ == kHeap) {
            meta_ = 0;
            assign(other.view());
        } else {
            std::memcpy(raw_, other.raw_, sizeof raw_);
            meta_ = other.meta_;
        }
    }

    // Inline: the text, and meta_ its length. Outside: a pointer and a size,
    // and meta_ says whether the text is owned (kHeap) or referred to (kStatic).
    char raw_[kInlineCapacity];
    std::uint8_t meta_;
};

static_assert(sizeof(Key) == 48);

// The hash the dictionary indexes keys with: every bit of the key reaches the
// low bits. Fast and well spread, but not built to withstand keys chosen to
// collide; the inputs it meets are bounded in size.
std::uint64_t hashKey(std::string_view key) noexcept;

// A key with its hash worked out once, for a caller that stores the same keys
// again and again (a decoder's table of its keys): storing it skips hashing
// the text. Made only from a key, so the hash always belongs to it.
class HashedKey {
public:
    explicit HashedKey(Key key) noexcept : key_(std::move(key)), hash_(hashKey(key_.view())) {}
    const Key& key() const noexcept { return key_; }
    std::uint64_t hash() const noexcept { return hash_; }

private:
    Key key_;
    std::uint64_t hash_;
};

}  // namespace pv
