// Bounded reads of the machine's files under a root: "/" for the running
// system, or a tree laid out like it (tests, captured machines). Every file is
// untrusted: only regular files are read, never more than the caller's limit,
// and opening never waits (a FIFO put in a tree is not a hang). A missing or
// unreadable file is an absent answer, silently; what a caller finds malformed
// it reports through malformed(), one line naming the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/logs.hpp"
#include "platform/result.hpp"

namespace host {

// A sysfs attribute is at most a page.
inline constexpr std::size_t kAttributeLimit = 4096;

class Tree {
public:
    // One error line and what it reports (a fault, or the account of a
    // controller this user may not open).
    using ErrorSink = std::function<void(const std::string& line, platform::LineKind kind)>;

    Tree(std::string root, ErrorSink errors);

    const std::string& root() const noexcept { return root_; }
    bool isMachineRoot() const noexcept { return root_ == "/"; }
    // The path of an absolute machine path inside the tree.
    std::string path(std::string_view machinePath) const;

    // The file's bytes, at most `limit`; else why there are none, as one
    // phrase for the caller to put behind the file's name: `NotFound` when it
    // is missing, `PermissionDenied` when this user may not open it (the
    // system's words for either), `BadInput` when it is not a regular file or
    // larger than `limit` (that last one is also reported), `Failed` for the
    // rest. Only the too large file is reported here.
    diag::Result<std::string> read(std::string_view machinePath, std::size_t limit = kAttributeLimit) const;
    // A one-line attribute without the blanks, line ends and NULs around it;
    // none as read() or when empty.
    std::optional<std::string> attribute(std::string_view machinePath) const;
    // A whole number in an attribute; a file that holds something else is reported.
    std::optional<std::int64_t> integer(std::string_view machinePath) const;

    // Entry names of a directory, sorted so that "hwmon10" follows "hwmon9".
    std::vector<std::string> list(std::string_view machineDir) const;
    bool exists(std::string_view machinePath) const;
    std::optional<std::string> linkTarget(std::string_view machinePath) const;

    // One error line: "PATH: what".
    void malformed(std::string_view machinePath, std::string_view what) const;
    // The same for a file this user may not read that keeps the flash
    // controller from being opened: the line says how to get access.
    void denied(std::string_view machinePath, std::string_view what) const;

    // What was looked at so far, by machine path: files read, directories
    // listed or found, links read (what a capture copies).
    struct Touched {
        enum class Kind { file, directory, link } kind;
        std::string path;
    };
    const std::vector<Touched>& touched() const noexcept { return touched_; }

private:
    std::string root_;
    ErrorSink errors_;
    mutable std::vector<Touched> touched_;
};

}  // namespace host
