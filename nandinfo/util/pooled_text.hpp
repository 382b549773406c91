// Texts of the generated constant tables, kept in one character pool per table
// file. A table entry holds a text as its offset and size in the pool rather
// than as a pointer, so the tables hold no address: a position-independent
// program relocates nothing in them when it starts, and they stay in read-only
// pages that are read in only when a lookup touches them.
//
// scripts/gen_tables.py writes the pools and the entries; each table checks at
// compile time that all its texts lie inside its pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace nandinfo {

struct PooledText {
    std::uint32_t offset;
    std::uint32_t size;

    constexpr std::string_view in(const char* pool) const noexcept { return {pool + offset, size}; }
    // Whether the text lies inside a pool of `poolSize` characters.
    constexpr bool fits(std::size_t poolSize) const noexcept { return std::uint64_t{offset} + size <= poolSize; }
};

// Whether every text of a table lies inside its pool (a character array with
// its terminating zero): the given PooledText members of each row, or each
// row itself for a table of texts. The generated tables check it at compile
// time.
template <typename Table, std::size_t PoolSize, typename... Members>
constexpr bool textsFit(const Table& table, const char (&)[PoolSize], Members... members) noexcept {
    for (const auto& row : table) {
        if constexpr (sizeof...(Members) == 0) {
            if (!row.fits(PoolSize - 1)) return false;
        } else {
            if (!(... && (row.*members).fits(PoolSize - 1))) return false;
        }
    }
    return true;
}

// A list of texts of one pool, read as string_views.
class PooledTexts {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        constexpr iterator() noexcept = default;
        constexpr iterator(const char* pool, const PooledText* at) noexcept : pool_(pool), at_(at) {}

        constexpr std::string_view operator*() const noexcept { return at_->in(pool_); }
        constexpr std::string_view operator[](difference_type n) const noexcept { return at_[n].in(pool_); }
        constexpr iterator& operator++() noexcept {
            ++at_;
            return *this;
        }
        constexpr iterator operator++(int) noexcept { return {pool_, at_++}; }
        constexpr iterator& operator--() noexcept {
            --at_;
            return *this;
        }
        constexpr iterator operator--(int) noexcept { return {pool_, at_--}; }
        constexpr iterator& operator+=(difference_type n) noexcept {
            at_ += n;
            return *this;
        }
        constexpr iterator& operator-=(difference_type n) noexcept {
            at_ -= n;
            return *this;
        }
        friend constexpr iterator operator+(iterator it, difference_type n) noexcept { return it += n; }
        friend constexpr iterator operator+(difference_type n, iterator it) noexcept { return it += n; }
        friend constexpr iterator operator-(iterator it, difference_type n) noexcept { return it -= n; }
        friend constexpr difference_type operator-(iterator a, iterator b) noexcept { return a.at_ - b.at_; }
        friend constexpr bool operator==(iterator a, iterator b) noexcept { return a.at_ == b.at_; }
        friend constexpr auto operator<=>(iterator a, iterator b) noexcept { return a.at_ <=> b.at_; }

    private:
        const char* pool_ = nullptr;
        const PooledText* at_ = nullptr;
    };

    constexpr PooledTexts() noexcept = default;
    constexpr PooledTexts(const char* pool, std::span<const PooledText> texts) noexcept : pool_(pool), texts_(texts) {}

    constexpr std::size_t size() const noexcept { return texts_.size(); }
    constexpr bool empty() const noexcept { return texts_.empty(); }
    constexpr std::string_view operator[](std::size_t i) const noexcept { return texts_[i].in(pool_); }
    constexpr std::string_view front() const noexcept { return texts_.front().in(pool_); }
    constexpr std::string_view back() const noexcept { return texts_.back().in(pool_); }
    constexpr iterator begin() const noexcept { return {pool_, texts_.data()}; }
    constexpr iterator end() const noexcept { return {pool_, texts_.data() + texts_.size()}; }

private:
    const char* pool_ = nullptr;
    std::span<const PooledText> texts_;
};

static_assert(std::random_access_iterator<PooledTexts::iterator>);

}  // namespace nandinfo
