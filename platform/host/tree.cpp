/*
 * Reads files, directories and links beneath a root by their machine paths, and records in
 * touched_ what was reached. attribute() and integer() are layers over read(), each narrowing the
 * answer: bytes, then trimmed text, then a number. Failures come back as a status or an empty
 * answer; only oversized files and malformed numbers also send a line to the error sink. The const
 * methods append to touched_, so concurrent calls on one Tree need a lock outside it.
 */
#include "platform/host/tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/host/text_values.hpp"
#include "platform/safe_files.hpp"

namespace host {
namespace {

// Owns a descriptor and closes it on whichever return path read() takes. It cannot be copied, as
// two owners would close the same number twice. A negative value, from a failed open, is held but
// not closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

// Names with their digit runs compared as numbers.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            const std::string_view na = std::string_view(a).substr(i, ie - i);
            const std::string_view nb = std::string_view(b).substr(j, je - j);
            // Without leading zeros, the longer run of digits is the larger number, so "hwmon9"
            // sorts before "hwmon10" with no conversion that could overflow. Runs of equal length
            // compare correctly as text.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name has run out here; the one with less left sorts first, so "cpu" precedes "cpu0", and
    // equal names give false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

// The system's words for a failed call, with the reason a caller can act on.
diag::Status failedCall(int err) {
    diag::Reason reason = diag::Reason::Failed;
    // ENOTDIR means that a parent in the path is not a directory, so the file cannot be there
    // either.
    if (err == ENOENT || err == ENOTDIR) reason = diag::Reason::NotFound;
    if (err == EACCES || err == EPERM) reason = diag::Reason::PermissionDenied;
    return diag::Status::described(reason, {}, std::strerror(err));
}

}  // namespace

Tree::Tree(std::string root, ErrorSink errors) : root_(std::move(root)), errors_(std::move(errors)) {
    // After this the root has no trailing slash, except "/" itself. Machine paths begin with a
    // slash, so path() can simply join the two, and isMachineRoot() can compare with "/" alone.
    if (root_.empty()) root_ = "/";
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string Tree::path(std::string_view machinePath) const {
    if (isMachineRoot()) return std::string(machinePath);
    return root_ + std::string(machinePath);
}

diag::Result<std::string> Tree::read(std::string_view machinePath, std::size_t limit) const {
    const Fd fd(::open(path(machinePath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return failedCall(errno);
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the type checked is that of the very
    // file read below, even if the name is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0) return failedCall(errno);
    if (!S_ISREG(st.st_mode)) {
        return diag::Status::described(diag::Reason::BadInput, {},
                                       "is " + platform::files::describeFileType(st.st_mode) + ", not a regular file");
    }
    std::string bytes;
    // sysfs reports a page as the size of every attribute, so the size is a
    // hint only: read until the end or one byte past the limit.
    const std::size_t want = limit + 1;
    // The extra byte leaves room for the read that finds the end, without growing the buffer.
    // procfs files commonly report size 0 and start at 4097 bytes.
    bytes.resize(std::min<std::uint64_t>(want, st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) + 1 : 4097));
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            // A full buffer of limit + 1 bytes already proves the file too large, so reading stops
            // there.
            if (bytes.size() >= want) break;
            bytes.resize(std::min<std::size_t>(want, bytes.size() * 2));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0) return failedCall(errno);
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    // Recorded before the size check, so a file refused as too large is listed too; one that could
    // not be opened or read is not.
    touched_.push_back({Touched::Kind::file, std::string(machinePath)});
    if (have > limit) {
        const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes; not read";
        malformed(machinePath, tooLarge);
        return diag::Status::described(diag::Reason::BadInput, {}, tooLarge);
    }
    return bytes;
}

std::optional<std::string> Tree::attribute(std::string_view machinePath) const {
    const auto bytes = read(machinePath);
    if (!bytes) return std::nullopt;
    std::string text(trimmed(*bytes));
    // An empty file and a missing one look the same to the caller.
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::int64_t> Tree::integer(std::string_view machinePath) const {
    const auto text = attribute(machinePath);
    if (!text) return std::nullopt;
    const auto value = parseInteger(*text);
    // Only the first 40 characters are quoted, to keep the error line short.
    if (!value) malformed(machinePath, "not a whole number: \"" + text->substr(0, 40) + "\"");
    return value;
}

std::vector<std::string> Tree::list(std::string_view machineDir) const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path(machineDir).c_str());
    if (dir == nullptr) return names;
    touched_.push_back({Touched::Kind::directory, std::string(machineDir)});
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
        // The cap applies in the order the system returns names, before the sort, so a larger
        // directory does not necessarily keep its first 4096 names in sorted order.
        if (names.size() >= 4096) break;  // no machine has more of anything we list
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

bool Tree::exists(std::string_view machinePath) const {
    struct stat st {};
    // stat() follows links, so a dangling link counts as missing. A regular file found here is not
    // recorded; only read() does that.
    if (::stat(path(machinePath).c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) touched_.push_back({Touched::Kind::directory, std::string(machinePath)});
    return true;
}

std::optional<std::string> Tree::linkTarget(std::string_view machinePath) const {
    char target[4096];
    const ssize_t n = ::readlink(path(machinePath).c_str(), target, sizeof target);
    // readlink() cuts a long target without an error, so a completely filled buffer is refused as
    // possibly incomplete. It adds no NUL either, hence the explicit length below.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
    touched_.push_back({Touched::Kind::link, std::string(machinePath)});
    return std::string(target, static_cast<std::size_t>(n));
}

void Tree::malformed(std::string_view machinePath, std::string_view what) const {
    if (errors_) errors_(path(machinePath) + ": " + std::string(what), platform::LineKind::fault);
}

void Tree::denied(std::string_view machinePath, std::string_view what) const {
    // Differs from malformed() only in the kind, by which the sink can tell refused access from a
    // fault.
    if (errors_) errors_(path(machinePath) + ": " + std::string(what), platform::LineKind::controllerAccessDenied);
}

}  // namespace host
