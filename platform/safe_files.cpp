#include "platform/safe_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

#include "pv/json.hpp"

namespace platform::files {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

std::string tooLarge(std::uint64_t maxSize) { return "file is larger than " + std::to_string(maxSize) + " bytes"; }

// The phrase for a file that is there but is not a regular file.
std::string notRegular(mode_t mode) {
    if (S_ISDIR(mode)) return errnoText(EISDIR);
    return "is " + describeFileType(mode) + ", not a regular file";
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
bool readOpen(int fd, std::string& bytes, std::string& error, std::uint64_t maxSize) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegular(st.st_mode);
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        error = tooLarge(maxSize);
        return false;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errnoText(errno);
            return false;
        }
        if (n == 0) break;
        // The file may grow while it is read; the cap holds regardless.
        if (static_cast<std::uint64_t>(n) > maxSize - out.size()) {
            error = tooLarge(maxSize);
            return false;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
    bytes = std::move(out);
    return true;
}

// Why an open of `name` failed, naming the file's type where that is the reason.
std::string openFailure(int folder, const std::string& name, int err) {
    struct stat st {};
    if (lookAt(folder, name, st)) {
        if (S_ISLNK(st.st_mode)) return "is a symbolic link; links are not followed here";
        if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    }
    return errnoText(err);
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
bool replaceableName(int folder, const std::string& name, std::string& error) {
    if (name.empty() || name == "." || name == "..") {
        error = "is not a file name";
        return false;
    }
    struct stat st {};
    if (!lookAt(folder, name, st)) {
        if (errno == ENOENT) return true;
        error = errnoText(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        error = "is a symbolic link; name the file it points to instead";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegular(st.st_mode);
        return false;
    }
    return true;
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

bool readRegularFile(const std::string& path, std::string& bytes, std::string& error, std::uint64_t maxSize,
                     bool noFollow) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer for ever.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0)));
    if (!fd) {
        error = noFollow ? openFailure(AT_FDCWD, path, errno) : errnoText(errno);
        return false;
    }
    return readOpen(fd.get(), bytes, error, maxSize);
}

bool readRegularFileAt(int folder, const std::string& name, std::string& bytes, std::string& error,
                       std::uint64_t maxSize) {
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) {
        error = openFailure(folder, name, errno);
        return false;
    }
    return readOpen(fd.get(), bytes, error, maxSize);
}

UniqueFd openFolderBeneath(const std::string& base, std::string_view relative, bool create, std::string& error) {
    if (create) {
        // Only the state directory itself is made the ordinary way, links and all.
        struct stat st {};
        if (::stat(base.c_str(), &st) != 0 && errno == ENOENT && ::mkdir(base.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create " + base + ": " + errnoText(errno);
            return UniqueFd();
        }
    }
    UniqueFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        error = "cannot open " + base + ": " + errnoText(errno);
        return UniqueFd();
    }
    std::string shown = base;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string step(relative.substr(start, end - start));
        start = end + 1;
        if (step.empty() || step == ".") continue;
        shown += "/" + step;
        if (step == "..") {
            error = shown + ": not a folder inside " + base;
            return UniqueFd();
        }
        int next = ::openat(folder.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(folder.get(), step.c_str(), 0755) != 0 && errno != EEXIST) {
                error = "cannot create " + shown + ": " + errnoText(errno);
                return UniqueFd();
            }
            next = ::openat(folder.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            const int err = errno;
            struct stat st {};
            if (lookAt(folder.get(), step, st) && !S_ISDIR(st.st_mode)) {
                error = shown + ": " +
                        (S_ISLNK(st.st_mode) ? std::string("is a symbolic link; links inside the state directory "
                                                           "are not followed")
                                             : "is " + describeFileType(st.st_mode) + ", not a directory");
            } else {
                error = "cannot open " + shown + ": " + errnoText(err);
            }
            return UniqueFd();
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

bool replaceFileAt(int folder, const std::string& name, std::string_view bytes, std::string& error, mode_t mode) {
    if (!replaceableName(folder, name, error)) return false;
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
    if (!fd) {
        error = "cannot create a temporary file beside it: " + errnoText(errno);
        return false;
    }
    auto failWith = [&](const std::string& what, int err) {
        fd.reset();
        ::unlinkat(folder, temp.c_str(), 0);
        error = what + errnoText(err);
        return false;
    };
    int err = 0;
    if (!writeAll(fd.get(), bytes, err)) return failWith("cannot write: ", err);
    if (::fsync(fd.get()) != 0) return failWith("cannot flush: ", errno);
    if (!fd.close()) return failWith("cannot close: ", errno);
    // Looked at again: something may have been put at the name meanwhile.
    if (!replaceableName(folder, name, error)) {
        ::unlinkat(folder, temp.c_str(), 0);
        return false;
    }
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) return failWith("cannot rename: ", errno);
    // Without flushing the folder the rename itself may be lost in a crash.
    if (::fsync(folder) != 0 && errno != EINVAL) {
        error = "cannot flush its folder: " + errnoText(errno);
        return false;
    }
    return true;
}

namespace {

// The folder that holds `path`, opened for the *at() calls, with the path
// split into that folder and the name inside it.
UniqueFd openFolderOf(const std::string& path, std::string& folderPath, std::string& name, std::string& error) {
    splitPath(path, folderPath, name);
    UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) error = "cannot open its folder " + folderPath + ": " + errnoText(errno);
    return folder;
}

}  // namespace

bool replaceFile(const std::string& path, std::string_view bytes, std::string& error, mode_t mode) {
    std::string folderPath, name;
    const UniqueFd folder = openFolderOf(path, folderPath, name, error);
    if (!folder) return false;
    return replaceFileAt(folder.get(), name, bytes, error, mode);
}

bool checkReplaceable(const std::string& path, std::string& error) {
    std::string folderPath, name;
    const UniqueFd folder = openFolderOf(path, folderPath, name, error);
    if (!folder) return false;
    if (!replaceableName(folder.get(), name, error)) return false;
    if (::faccessat(folder.get(), ".", W_OK, AT_EACCESS) != 0) {
        error = "cannot write in its folder " + folderPath + ": " + errnoText(errno);
        return false;
    }
    return true;
}

UniqueFd lockFileAt(int folder, const std::string& name, std::string& error) {
    UniqueFd fd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!fd) {
        error = openFailure(folder, name, errno);
        return UniqueFd();
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = errnoText(errno);
        return UniqueFd();
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegular(st.st_mode);
        return UniqueFd();
    }
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = "cannot lock: " + errnoText(errno);
            return UniqueFd();
        }
    }
    return fd;
}

bool appendLineAt(int folder, const std::string& name, std::string_view line, std::string& error) {
    struct stat st {};
    // Looked at before opening, so that opening a device has no effect on it.
    if (lookAt(folder, name, st) && !S_ISREG(st.st_mode)) {
        error = openFailure(folder, name, 0);
        return false;
    }
    UniqueFd fd(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!fd) {
        error = openFailure(folder, name, errno);
        return false;
    }
    if (::fstat(fd.get(), &st) != 0) {
        error = errnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegular(st.st_mode);
        return false;
    }
    // Appenders take turns, so the cut after a failed write only ever
    // removes this writer's own bytes.
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = "cannot lock: " + errnoText(errno);
            return false;
        }
    }
    if (::fstat(fd.get(), &st) != 0) {
        error = errnoText(errno);
        return false;
    }
    const off_t start = st.st_size;
    std::string whole;
    if (start > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, start - 1) != 1) {
            // Opened for writing only; reopen to look at the last byte.
            UniqueFd reader(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (!reader || ::pread(reader.get(), &last, 1, start - 1) != 1) last = '\n';
        }
        if (last != '\n') whole += '\n';
    }
    whole.append(line);
    int err = 0;
    const bool written = writeAll(fd.get(), whole, err);
    const bool flushed = written && (::fsync(fd.get()) == 0 || (err = errno, false));
    if (!flushed) {
        // Nothing of this line stays behind, whatever part of it got out.
        if (::ftruncate(fd.get(), start) == 0) ::fsync(fd.get());
        error = errnoText(err);
        return false;
    }
    if (!fd.close()) {
        error = errnoText(errno);
        return false;
    }
    return true;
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
        pv::JsonReadResult parsed = pv::fromJson(line);
        if (parsed.ok()) {
            out.values.push_back(std::move(parsed.value));
        } else {
            ++out.skipped;
        }
    }
    return out;
}

}  // namespace platform::files
