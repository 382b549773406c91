/*
 * Fills a folder through open descriptors and takes the work out again unless the caller keeps it.
 * open() must succeed first, since it sets folder_, the descriptor that paths start from.
 * writeFile(), makeFolder() and makeLink() then use openParent() to reach the folder holding the
 * last step, and what gets made is appended to made_. removeWritten() goes through that list
 * backwards when the object is destroyed, assigned over or reopened without kept_ set.
 */
#include "platform/new_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/safe_files.hpp"

namespace platform::files {
namespace {

// O_NOFOLLOW guards just the last component of a path, which is why openParent() opens one step at
// a time with these flags.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string errnoText(int err) { return std::strerror(err); }

// A failure, one line naming the file and what is wrong.
diag::Status failed(std::string line) { return diag::Status::described(diag::Reason::Failed, {}, std::move(line)); }

// The steps of a relative path; none when it is empty or climbs out.
bool splitSteps(std::string_view relative, std::vector<std::string>& steps) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view step = relative.substr(start, end - start);
        start = end + 1;
        // Empty and "." steps are dropped, so "a//b/./c/" yields a, b, c.
        if (step.empty() || step == ".") continue;
        // Refused wherever it stands, even in "a/../b", which would end up inside the folder.
        if (step == "..") return false;
        steps.emplace_back(step);
    }
    return !steps.empty();
}

// "", ".", "./" and the like.
bool namesTheFolderItself(std::string_view relative) {
    for (const char c : relative) {
        if (c != '.' && c != '/') return false;
    }
    // The loop has let through dots and slashes only; a ".." among them is left for openParent()
    // to judge.
    return relative.find("..") == std::string_view::npos;
}

// What is at `name` in `folder`, when it is not the folder asked for.
std::string notAFolder(int folder, const std::string& name, int err) {
    struct stat st {};
    // Looks at the entry itself to give a clearer reason than the errno text, which remains for a
    // real folder that could not be opened or an entry that is gone.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
        return S_ISLNK(st.st_mode) ? "is a symbolic link, which is not followed"
                                   : "is " + describeFileType(st.st_mode) + ", not a folder";
    }
    return errnoText(err);
}

}  // namespace

NewFolder::~NewFolder() {
    if (!kept_) removeWritten();
}

NewFolder::NewFolder(NewFolder&& other) noexcept
    : path_(std::move(other.path_)),
      folder_(std::move(other.folder_)),
      madeRoot_(other.madeRoot_),
      kept_(other.kept_),
      made_(std::move(other.made_)) {
    // madeRoot_ is copied, not cleared, so this flag is what keeps the source's destructor from
    // removing the root.
    other.kept_ = true;  // nothing left there to take out
}

NewFolder& NewFolder::operator=(NewFolder&& other) noexcept {
    if (this != &other) {
        if (!kept_) removeWritten();
        path_ = std::move(other.path_);
        folder_ = std::move(other.folder_);
        madeRoot_ = other.madeRoot_;
        kept_ = other.kept_;
        made_ = std::move(other.made_);
        other.kept_ = true;
    }
    return *this;
}

diag::Status NewFolder::open(const std::string& path) {
    // Work of an earlier open() that was not kept is taken out before path_ and folder_ change,
    // because the cleanup needs both.
    if (!kept_) removeWritten();
    *this = NewFolder();
    path_ = path;
    if (::mkdir(path.c_str(), 0755) == 0) {
        madeRoot_ = true;
    } else if (errno != EEXIST) {
        return failed(path + ": cannot be created: " + errnoText(errno));
    }
    folder_ = UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) {
        // Saved first, as the rmdir below may overwrite errno.
        const int err = errno;
        if (madeRoot_) ::rmdir(path.c_str());
        madeRoot_ = false;
        return failed(path + ": " + (err == ENOTDIR ? std::string("not a folder") : errnoText(err)));
    }
    return {};
}

diag::Result<UniqueFd> NewFolder::openParent(std::string_view relative, std::string& name, bool create) {
    std::vector<std::string> steps;
    if (!folder_ || !splitSteps(relative, steps)) {
        return failed(path_ + "/" + std::string(relative) + ": not a name inside the folder");
    }
    name = steps.back();
    steps.pop_back();
    // A duplicate, so that the walk can replace its descriptor at each step while folder_ stays
    // open for later calls.
    UniqueFd at(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0));
    std::string shown;
    for (const std::string& step : steps) {
        shown += shown.empty() ? step : "/" + step;
        int next = ::openat(at.get(), step.c_str(), kFolderFlags);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(at.get(), step.c_str(), 0755) == 0) {
                // Parents are recorded before what goes into them; the reversed cleanup relies on
                // that order.
                made_.push_back({shown, true});
            } else if (errno != EEXIST) {
                return failed(path_ + "/" + shown + ": cannot be created: " + errnoText(errno));
            }
            next = ::openat(at.get(), step.c_str(), kFolderFlags);
        }
        if (next < 0) {
            return failed(path_ + "/" + shown + ": " + notAFolder(at.get(), step, errno));
        }
        at = UniqueFd(next);
    }
    // A path of one step skips the loop, so a failed duplicate shows up only here.
    if (!at) return failed(path_ + ": " + errnoText(errno));
    return at;
}

diag::Status NewFolder::writeFile(std::string_view relative, std::string_view bytes) {
    std::string name;
    const diag::Result<UniqueFd> parent = openParent(relative, name, true);
    if (!parent) return parent.status();
    if (const diag::Status replaced = replaceFileAt(parent->get(), name, bytes); !replaced) {
        return failed(path_ + "/" + std::string(relative) + ": " + replaced.message());
    }
    made_.push_back({std::string(relative), false});
    return {};
}

diag::Status NewFolder::makeFolder(std::string_view relative) {
    if (folder_ && namesTheFolderItself(relative)) return {};  // there already
    std::string name;
    const diag::Result<UniqueFd> parent = openParent(relative, name, true);
    if (!parent) return parent.status();
    if (::mkdirat(parent->get(), name.c_str(), 0755) == 0) {
        made_.push_back({std::string(relative), true});
        return {};
    }
    const int err = errno;
    struct stat st {};
    // A folder already there counts as success but is not recorded, so it is never removed as this
    // run's work.
    if (err == EEXIST && ::fstatat(parent->get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        return {};
    }
    return failed(path_ + "/" + std::string(relative) + ": " +
                  (err == EEXIST ? notAFolder(parent->get(), name, err) : "cannot be created: " + errnoText(err)));
}

diag::Status NewFolder::makeLink(std::string_view relative, const std::string& target) {
    std::string name;
    const diag::Result<UniqueFd> parent = openParent(relative, name, true);
    if (!parent) return parent.status();
    if (::symlinkat(target.c_str(), parent->get(), name.c_str()) == 0) {
        made_.push_back({std::string(relative), false});
        return {};
    }
    const int err = errno;
    if (err == EEXIST) {
        // The same link made twice is one link.
        char held[4096];
        const ssize_t n = ::readlinkat(parent->get(), name.c_str(), held, sizeof held);
        // readlinkat adds no terminating zero, hence the explicit length. A result that fills all
        // 4096 bytes may be cut short, so it is not taken as a match.
        if (n >= 0 && static_cast<std::size_t>(n) < sizeof held && std::string_view(held, n) == target) return {};
        return failed(path_ + "/" + std::string(relative) + ": already exists");
    }
    return failed(path_ + "/" + std::string(relative) + ": cannot be created: " + errnoText(err));
}

void NewFolder::removeWritten() noexcept {
    try {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            std::string name;
            // With create false, a missing parent is not made again and made_ does not grow while
            // it is being iterated.
            const diag::Result<UniqueFd> parent = openParent(it->relative, name, false);
            // Failures are passed over: a name recorded twice is already gone the second time, and
            // a folder still holding other entries stays.
            if (parent) ::unlinkat(parent->get(), name.c_str(), it->folder ? AT_REMOVEDIR : 0);
        }
        made_.clear();
        folder_.reset();
        if (madeRoot_) ::rmdir(path_.c_str());
        madeRoot_ = false;
    } catch (...) {
        // Out of memory while cleaning up: what is left stays.
    }
}

}  // namespace platform::files
