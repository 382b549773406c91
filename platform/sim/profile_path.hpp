// Where a value sits in a device profile, as the JSON Pointer that errors
// name. Loading a profile descends through every member, but only a member
// that fails needs its pointer written out, so a path is a chain of steps
// (a member name or an array index) below its parent, and the text is made
// by str() on the way to an error.
//
// A step refers to its parent and to the member name it was given without
// copying either, and a path made from text refers to the text as a
// string_view does: all of them must outlive it. Steps are taken from a path that is
// itself a named object or a parameter (`const ProfilePath at = path / "id";`);
// a step of a temporary cannot be taken, so that no path is left pointing at
// one that is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

class ProfilePath {
public:
    // A pointer already written out ("" for the document itself). Implicit,
    // so that a pointer held as text is a path wherever one is asked for.
    ProfilePath(std::string_view pointer) noexcept : text_(pointer) {}            // NOLINT(google-explicit-constructor)
    ProfilePath(const std::string& pointer) noexcept : text_(pointer) {}          // NOLINT(google-explicit-constructor)
    ProfilePath(const char* pointer) noexcept : text_(pointer ? pointer : "") {}  // NOLINT(google-explicit-constructor)

    // The member of that name (its "~" and "/" escaped when written out).
    ProfilePath operator/(std::string_view member) const& noexcept { return {this, member, 0, Step::Member}; }
    ProfilePath operator/(const char* member) const& noexcept { return *this / std::string_view(member); }
    // The element at that index.
    ProfilePath operator/(std::size_t index) const& noexcept { return {this, {}, index, Step::Index}; }
    ProfilePath operator/(std::string_view) const&& = delete;
    ProfilePath operator/(const char*) const&& = delete;
    ProfilePath operator/(std::size_t) const&& = delete;

    // The JSON Pointer ("" for the document itself).
    std::string str() const;

private:
    enum class Step : std::uint8_t { Text, Member, Index };
    ProfilePath(const ProfilePath* parent, std::string_view name, std::size_t index, Step step) noexcept
        : parent_(parent), text_(name), index_(index), step_(step) {}
    void appendTo(std::string& out) const;

    const ProfilePath* parent_ = nullptr;
    std::string_view text_;  // the pointer (Text) or the member's name (Member)
    std::size_t index_ = 0;
    Step step_ = Step::Text;
};

}  // namespace sim
