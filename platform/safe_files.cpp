#include "platform/safe_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

#include "pv/json.hpp"

namespace platform::files {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

diag::Reason reasonOf(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR: return diag::Reason::NotFound;
        case ENOMEM: return diag::Reason::NoMemory;
        default: return diag::Reason::Failed;
    }
}

// A failure described by one phrase, for the caller to put behind the name.
diag::Status failed(diag::Reason reason, std::string phrase) {
    return diag::Status::described(reason, {}, std::move(phrase));
}
// The same for a failed system call: the system's words for `err`, after `doing`.
diag::Status failedCall(int err, std::string_view doing = {}) {
    return failed(reasonOf(err), std::string(doing) + errnoText(err));
}

diag::Status tooLarge(std::uint64_t maxSize) {
    return failed(diag::Reason::BadInput, "file is larger than " + std::to_string(maxSize) + " bytes");
}

// The phrase for a file that is there but is not a regular file.
diag::Status notRegular(mode_t mode) {
    if (S_ISDIR(mode)) return failed(diag::Reason::BadInput, errnoText(EISDIR));
    return failed(diag::Reason::BadInput, "is " + describeFileType(mode) + ", not a regular file");
}

bool writeAll(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// What is at `name` in `folder` without following a link; false when nothing is.
bool lookAt(int folder, const std::string& name, struct stat& st) {
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Reads an open descriptor whole, after the type and size checks.
diag::Result<std::string> readOpen(int fd, std::uint64_t maxSize) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failedCall(errno);
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) return tooLarge(maxSize);
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failedCall(errno);
        }
        if (n == 0) break;
        // The file may grow while it is read; the cap holds regardless.
        if (static_cast<std::uint64_t>(n) > maxSize - out.size()) return tooLarge(maxSize);
        out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
}

// Why an open of `name` failed, naming the file's type where that is the reason.
diag::Status openFailure(int folder, const std::string& name, int err) {
    struct stat st {};
    if (lookAt(folder, name, st)) {
        if (S_ISLNK(st.st_mode))
            return failed(diag::Reason::BadInput, "is a symbolic link; links are not followed here");
        if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    }
    return failedCall(err);
}

// Splits a path into its folder (as given; "." when none) and last name.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// A name that may be replaced: missing, or a regular file.
diag::Status replaceableName(int folder, const std::string& name) {
    if (name.empty() || name == "." || name == "..") return failed(diag::Reason::BadInput, "is not a file name");
    struct stat st {};
    if (!lookAt(folder, name, st)) {
        if (errno == ENOENT) return {};
        return failedCall(errno);
    }
    if (S_ISLNK(st.st_mode)) {
        return failed(diag::Reason::BadInput, "is a symbolic link; name the file it points to instead");
    }
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    return {};
}

}  // namespace

std::string describeFileType(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "a special file";
}

diag::Result<std::string> readRegularFile(const std::string& path, std::uint64_t maxSize, bool noFollow) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer for ever.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0)));
    if (!fd) return noFollow ? openFailure(AT_FDCWD, path, errno) : failedCall(errno);
    return readOpen(fd.get(), maxSize);
}

diag::Result<std::string> readRegularFileAt(int folder, const std::string& name, std::uint64_t maxSize) {
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return openFailure(folder, name, errno);
    return readOpen(fd.get(), maxSize);
}

diag::Result<UniqueFd> openFolderBeneath(const std::string& base, std::string_view relative, bool create) {
    if (create) {
        // Only the state directory itself is made the ordinary way, links and all.
        struct stat st {};
        if (::stat(base.c_str(), &st) != 0 && errno == ENOENT && ::mkdir(base.c_str(), 0755) != 0 && errno != EEXIST) {
            return failedCall(errno, "cannot create " + base + ": ");
        }
    }
    UniqueFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return failedCall(errno, "cannot open " + base + ": ");
    std::string shown = base;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string step(relative.substr(start, end - start));
        start = end + 1;
        if (step.empty() || step == ".") continue;
        shown += "/" + step;
        if (step == "..") return failed(diag::Reason::BadInput, shown + ": not a folder inside " + base);
        int next = ::openat(folder.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(folder.get(), step.c_str(), 0755) != 0 && errno != EEXIST) {
                return failedCall(errno, "cannot create " + shown + ": ");
            }
            next = ::openat(folder.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            const int err = errno;
            struct stat st {};
            if (lookAt(folder.get(), step, st) && !S_ISDIR(st.st_mode)) {
                return failed(diag::Reason::BadInput,
                              shown + ": " +
                                  (S_ISLNK(st.st_mode) ? std::string("is a symbolic link; links inside the state "
                                                                     "directory are not followed")
                                                       : "is " + describeFileType(st.st_mode) + ", not a directory"));
            }
            return failedCall(err, "cannot open " + shown + ": ");
        }
        folder = UniqueFd(next);
    }
    return folder;
}

bool isReplacementTemporary(std::string_view name, std::string_view target) {
    constexpr std::size_t kSuffix = 6;
    if (name.size() != target.size() + 2 + kSuffix) return false;
    if (name[0] != '.' || name.substr(1, target.size()) != target || name[target.size() + 1] != '.') return false;
    for (const char c : name.substr(target.size() + 2)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!plain) return false;
    }
    return true;
}

std::string temporaryName(std::string_view prefix) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string name(prefix);
    for (int i = 0; i < 6; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
    return name;
}

std::size_t removeStaleTemporaries(int folder, const std::function<bool(std::string_view)>& isOurs,
                                   double minimumAgeSeconds) {
    // fdopendir takes the descriptor over; the caller keeps its own.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return 0;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return 0;
    }
    ::rewinddir(dir);
    const double now = static_cast<double>(std::time(nullptr));
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!isOurs(name)) continue;
        struct stat st {};
        if (!lookAt(folder, std::string(name), st) || !S_ISREG(st.st_mode)) continue;
        if (now - static_cast<double>(st.st_mtime) >= minimumAgeSeconds) stale.emplace_back(name);
    }
    ::closedir(dir);
    std::size_t removed = 0;
    for (const std::string& name : stale) removed += ::unlinkat(folder, name.c_str(), 0) == 0 ? 1 : 0;
    return removed;
}

diag::Status replaceFileAt(int folder, const std::string& name, std::string_view bytes, mode_t mode) {
    if (diag::Status replaceable = replaceableName(folder, name); !replaceable) return replaceable;
    removeStaleTemporaries(folder, [&name](std::string_view entry) { return isReplacementTemporary(entry, name); });

    // A hidden name in the same folder: rename() is only atomic within one
    // file system, and the leading dot keeps readers of the folder off it.
    std::string temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temp = temporaryName("." + name + ".");
        fd = UniqueFd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd && errno != EEXIST) break;
    }
    if (!fd) return failedCall(errno, "cannot create a temporary file beside it: ");
    auto failWith = [&](std::string_view doing, int err) {
        fd.reset();
        ::unlinkat(folder, temp.c_str(), 0);
        return failedCall(err, doing);
    };
    int err = 0;
    if (!writeAll(fd.get(), bytes, err)) return failWith("cannot write: ", err);
    if (::fsync(fd.get()) != 0) return failWith("cannot flush: ", errno);
    if (!fd.close()) return failWith("cannot close: ", errno);
    // Looked at again: something may have been put at the name meanwhile.
    if (diag::Status replaceable = replaceableName(folder, name); !replaceable) {
        ::unlinkat(folder, temp.c_str(), 0);
        return replaceable;
    }
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) return failWith("cannot rename: ", errno);
    // Without flushing the folder the rename itself may be lost in a crash.
    if (::fsync(folder) != 0 && errno != EINVAL) return failedCall(errno, "cannot flush its folder: ");
    return {};
}

namespace {

// The folder that holds `path`, opened for the *at() calls, with the path
// split into that folder and the name inside it.
diag::Result<UniqueFd> openFolderOf(const std::string& path, std::string& folderPath, std::string& name) {
    splitPath(path, folderPath, name);
    UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return failedCall(errno, "cannot open its folder " + folderPath + ": ");
    return folder;
}

}  // namespace

diag::Status replaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
    std::string folderPath, name;
    const diag::Result<UniqueFd> folder = openFolderOf(path, folderPath, name);
    if (!folder) return folder.status();
    return replaceFileAt(folder->get(), name, bytes, mode);
}

diag::Status checkReplaceable(const std::string& path) {
    std::string folderPath, name;
    const diag::Result<UniqueFd> folder = openFolderOf(path, folderPath, name);
    if (!folder) return folder.status();
    if (diag::Status replaceable = replaceableName(folder->get(), name); !replaceable) return replaceable;
    if (::faccessat(folder->get(), ".", W_OK, AT_EACCESS) != 0) {
        return failedCall(errno, "cannot write in its folder " + folderPath + ": ");
    }
    return {};
}

diag::Result<UniqueFd> lockFileAt(int folder, const std::string& name) {
    UniqueFd fd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!fd) return openFailure(folder, name, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failedCall(errno);
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return failedCall(errno, "cannot lock: ");
    }
    return fd;
}

namespace {

std::atomic<std::uint64_t> appendFlushes{0};

int flushAppended(int fd) {
    appendFlushes.fetch_add(1, std::memory_order_relaxed);
    return ::fsync(fd);
}

// Copies the first `size` bytes of `source` to the end of `fd`.
bool copyAll(int source, std::uint64_t size, int fd, int& err) {
    char chunk[65536];
    std::uint64_t at = 0;
    while (at < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, size - at));
        const ssize_t n = ::pread(source, chunk, want, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            // The source holds less than it was said to.
            err = EIO;
            return false;
        }
        if (!writeAll(fd, std::string_view(chunk, static_cast<std::size_t>(n)), err)) return false;
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The append itself: `write` puts the new lines at the end of the open,
// locked file and says why when it cannot.
diag::Status appendWith(int folder, const std::string& name, const std::function<bool(int fd, int& err)>& write) {
    struct stat st {};
    // Looked at before opening, so that opening a device has no effect on it.
    if (lookAt(folder, name, st) && !S_ISREG(st.st_mode)) return openFailure(folder, name, 0);
    UniqueFd fd(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!fd) return openFailure(folder, name, errno);
    if (::fstat(fd.get(), &st) != 0) return failedCall(errno);
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    // Appenders take turns, so the cut after a failed write only ever
    // removes this writer's own bytes.
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return failedCall(errno, "cannot lock: ");
    }
    if (::fstat(fd.get(), &st) != 0) return failedCall(errno);
    const off_t start = st.st_size;
    bool endLast = false;
    if (start > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, start - 1) != 1) {
            // Opened for writing only; reopen to look at the last byte.
            UniqueFd reader(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (!reader || ::pread(reader.get(), &last, 1, start - 1) != 1) last = '\n';
        }
        endLast = last != '\n';
    }
    int err = 0;
    const bool written = (!endLast || writeAll(fd.get(), "\n", err)) && write(fd.get(), err);
    const bool flushed = written && (flushAppended(fd.get()) == 0 || (err = errno, false));
    if (!flushed) {
        // Nothing of these lines stays behind, whatever part of them got
        // out; what follows `start` is this writer's alone while it holds
        // the lock.
        if (::ftruncate(fd.get(), start) == 0) flushAppended(fd.get());
        return failedCall(err);
    }
    if (!fd.close()) return failedCall(errno);
    return {};
}

}  // namespace

std::uint64_t appendFlushCount() noexcept { return appendFlushes.load(std::memory_order_relaxed); }

diag::Status appendLinesAt(int folder, const std::string& name, std::string_view lines) {
    return appendWith(folder, name, [lines](int fd, int& err) { return writeAll(fd, lines, err); });
}

diag::Status appendFileAt(int folder, const std::string& name, int source, std::uint64_t size) {
    if (size == 0) return {};
    return appendWith(folder, name, [source, size](int fd, int& err) { return copyAll(source, size, fd, err); });
}

diag::Result<UniqueFd> openUnnamedFileAt(int folder, std::string_view hint) {
    UniqueFd fd(::openat(folder, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0600));
    if (fd) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failedCall(errno);
    // A file system without unnamed files: a hidden name, removed at once
    // (and, should this process die in between, by the next writer's sweep).
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = temporaryName("." + std::string(hint) + ".");
        fd = UniqueFd(::openat(folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd) {
            ::unlinkat(folder, temp.c_str(), 0);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    return failedCall(errno);
}

diag::Status writeWhole(int fd, std::string_view bytes) {
    int err = 0;
    if (!writeAll(fd, bytes, err)) return failedCall(err);
    return {};
}

JsonLines parseJsonLines(std::string_view text) {
    JsonLines out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // A last line without its end was cut short.
            ++out.skipped;
            break;
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        diag::Result<pv::Value> parsed = pv::fromJson(line);
        if (parsed) {
            out.values.push_back(std::move(parsed).value());
        } else {
            ++out.skipped;
        }
    }
    return out;
}

}  // namespace platform::files
