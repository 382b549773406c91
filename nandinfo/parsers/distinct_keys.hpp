// The distinct keys of a parser context, each with the value of its last
// pair, in the order the keys first appear. A context may repeat a key many
// times; folding the pairs here first means the dictionary is built once per
// distinct key, and the filter is asked once per distinct key, instead of
// once per pair.
//
// The table keeps its own copy of each distinct key, packed together, so that
// matching a repeated key reads a few hot bytes instead of the far-away node
// where the key first appeared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nandinfo::detail {

class DistinctKeys {
public:
    // Records a pair: a new key goes last, a known one takes the new value
    // and keeps its place.
    void add(std::string_view key, std::uint64_t value);

    std::size_t size() const noexcept { return entries_.size(); }
    // The i-th distinct key in order of first appearance, and its last value;
    // the view lasts until the next add().
    std::string_view key(std::size_t i) const noexcept;
    std::uint64_t value(std::size_t i) const noexcept { return entries_[i].value; }

private:
    struct Entry {
        std::size_t offset;  // into text_
        std::size_t size;
        std::size_t hash;
        std::uint64_t value;
    };
    static constexpr std::size_t kEmpty = 0;

    void grow();

    std::string text_;
    std::vector<Entry> entries_;
    // Entry index + 1, or kEmpty; the size is a power of two, at least twice
    // the entries, so probes stay short.
    std::vector<std::size_t> slots_;
};

}  // namespace nandinfo::detail
