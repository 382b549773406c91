// Files this process may not read, for the paths that run without permission.
// The tests usually run as root, who reads everything: as root a case drops to
// the unprivileged user "nobody" (in-process for a call, or for one run of a
// tool through setpriv); as anyone else it takes the file's read permission
// away. Either way the case is checked to hold before it is used.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace host_test {

inline constexpr uid_t kNobody = 65534;

inline bool runningAsRoot() { return ::geteuid() == 0; }

// Whether opening `path` for reading fails with EACCES right now.
inline bool openIsRefused(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES;
}

// For as long as it lives, this process acts as "nobody" on files (effective
// IDs only; the saved root ID brings root back). Does nothing when not root.
class ActAsNobody {
public:
    ActAsNobody() {
        if (!runningAsRoot()) return;
        active_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~ActAsNobody() {
        if (active_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    ActAsNobody(const ActAsNobody&) = delete;
    ActAsNobody& operator=(const ActAsNobody&) = delete;
    bool active() const noexcept { return active_; }

private:
    bool active_ = false;
};

// Makes `file` one that only root may read: mode 0600 as root (owned by root),
// mode 0000 for anyone else.
inline void makeUnreadable(const std::string& file) { ::chmod(file.c_str(), runningAsRoot() ? 0600 : 0000); }

// Lets "nobody" walk into `dir` and the folders below it (and write to it
// when `writable`), so that an unprivileged run can read a tree made by root.
inline void openToOthers(const std::string& dir, bool writable = false) {
    ::chmod(dir.c_str(), writable ? 01777 : 0755);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
}

// The setpriv program (util-linux) that runs a command as another user, or "".
inline std::string setprivProgram() {
    for (const char* candidate : {"/usr/bin/setpriv", "/bin/setpriv", "/usr/sbin/setpriv"}) {
        if (::access(candidate, X_OK) == 0) return candidate;
    }
    return "";
}

// The arguments that put setpriv in front of `program` to run it as "nobody".
inline std::vector<std::string> asNobody(const std::string& program) {
    return {"--reuid=65534", "--regid=65534", "--clear-groups", program};
}

}  // namespace host_test
