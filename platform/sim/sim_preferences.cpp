/*
 * Keeps each preference domain as one JSON file in a "preferences" folder under the state
 * directory. Reads load the file and fall back to initial values held in memory; writes load it,
 * change one key and replace the whole file. readStored sorts what it finds into values, corrupt
 * or blocked, and writeStored acts on that: it sets a corrupt file aside and refuses a blocked
 * one. The mutex covers threads sharing this object, while lockDomain offers a file lock that
 * callers hold themselves.
 */
#include "platform/sim/sim_preferences.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/safe_files.hpp"
#include "platform/sim/file_io.hpp"
#include "platform/sim/unique_fd.hpp"
#include "platform/sim/plain_name.hpp"
#include "pv/json.hpp"

namespace sim {

namespace {

// The domain "demo" lives in demo.json, is set aside as demo.json.corrupt and is locked through
// .demo.lock.
std::string fileNameOf(std::string_view domain) { return std::string(domain) + ".json"; }

}  // namespace

SimPreferences::SimPreferences(FaultInjector& faults, WriteFailures& failures, std::string stateDir,
                               std::string applicationDomain)
    : faults_(faults),
      failures_(failures),
      stateDir_(std::move(stateDir)),
      applicationDomain_(std::move(applicationDomain)) {}

// With an empty state directory no domain is usable, and copyValue then gives none even for keys
// that have an initial value.
bool SimPreferences::usable(std::string_view domain) const { return !stateDir_.empty() && isPlainName(domain); }

std::filesystem::path SimPreferences::directory() const { return std::filesystem::path(stateDir_) / "preferences"; }

// Initial values stay in memory and are not written to the domain's file. Setting the same key
// again replaces the earlier one.
void SimPreferences::setInitialValue(std::string_view domain, std::string_view key, pv::Value value) {
    std::lock_guard lock(mutex_);
    auto it = initial_.find(domain);
    if (it == initial_.end()) it = initial_.emplace(std::string(domain), pv::Dictionary()).first;
    it->second.set(key, std::move(value));
}

SimPreferences::Stored SimPreferences::readStored(std::string_view domain) const {
    // Starts as an empty domain in good order, which is also the answer when the folder or the
    // file does not exist.
    Stored stored{pv::Dictionary(), false, {}};
    const std::string name = fileNameOf(domain);
    const std::string shown = (directory() / name).string();
    struct stat st {};
    if (::lstat(directory().c_str(), &st) != 0 && errno == ENOENT) return stored;
    diag::Result<UniqueFd> opened = platform::files::openFolderBeneath(stateDir_, "preferences", false);
    if (!opened) {
        stored.blocked = opened.status();
        return stored;
    }
    const UniqueFd folder = std::move(*opened);
    // Looks at the entry itself: if links were followed, a link to a regular file would pass the
    // check below.
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return stored;
    if (!S_ISREG(st.st_mode)) {
        // A link or a special file where the domain's file belongs is neither
        // read nor replaced.
        stored.blocked =
            diag::Status::described(diag::Reason::BadInput, shown,
                                    "is " + platform::files::describeFileType(st.st_mode) + ", not a regular file");
        return stored;
    }
    const diag::Result<std::string> text = platform::files::readRegularFileAt(folder.get(), name, kMaxReadFileSize);
    if (!text) {
        // Empty values with the corrupt mark let reads fall back to initial values and make the
        // next write set the file aside.
        stored.corrupt = true;
        return stored;
    }
    diag::Result<pv::Value> parsed = pv::fromJson(*text);
    // Well-formed JSON of another shape, such as [1], counts as corrupt too, because a domain must
    // be a dictionary of keys.
    if (!parsed || !parsed->isDictionary()) {
        stored.corrupt = true;
        return stored;
    }
    stored.values = std::move(parsed).value();
    return stored;
}

bool SimPreferences::writeStored(std::string_view domain, const Stored& stored) const {
    const std::string name = fileNameOf(domain);
    const std::string shown = (directory() / name).string();
    // A Status tests false when it holds a failure, so this branch is taken when something is in
    // the way, and the file is left as it is.
    if (!stored.blocked) {
        failures_.add(shown, stored.blocked.message());
        return false;
    }
    diag::Result<UniqueFd> opened = platform::files::openFolderBeneath(stateDir_, "preferences", true);
    if (!opened) {
        failures_.add(shown, opened.status().message());
        return false;
    }
    const UniqueFd folder = std::move(*opened);
    // The values of a corrupt file were read as empty, so the new file holds only what this write
    // brings. The rename replaces an earlier .corrupt file.
    if (stored.corrupt) {
        // Keep what could not be read for whoever wants to look at it.
        if (::renameat(folder.get(), name.c_str(), folder.get(), (name + ".corrupt").c_str()) != 0) {
            failures_.add(shown, std::string("cannot keep the unreadable file aside: ") + std::strerror(errno));
            return false;
        }
    }
    // A value nested too deep to read back is refused, not stored cut short.
    std::string text;
    if (!pv::appendJson(text, stored.values, {pv::JsonForm::typed, 2})) return false;
    text += '\n';
    if (diag::Status replaced = platform::files::replaceFileAt(folder.get(), name, text, 0600); !replaced) {
        failures_.add(shown, replaced.message());
        return false;
    }
    return true;
}

namespace {

class HeldDomainLock final : public platform::Preferences::DomainLock {
public:
    explicit HeldDomainLock(UniqueFd fd) : fd_(std::move(fd)) {}

private:
    UniqueFd fd_;  // the lock goes with the descriptor
};

}  // namespace

// setValue and synchronize do not take this lock, so a caller that must keep others out between a
// read and a later write has to hold the returned object across both. Null means the domain is
// unusable or the lock could not be had.
std::unique_ptr<platform::Preferences::DomainLock> SimPreferences::lockDomain(std::string_view domain) {
    if (!usable(domain)) return nullptr;
    const diag::Result<UniqueFd> folder = platform::files::openFolderBeneath(stateDir_, "preferences", true);
    if (!folder) return nullptr;
    // Not the domain's file itself: that is replaced, and a lock on a
    // replaced file holds nobody off.
    diag::Result<UniqueFd> held = platform::files::lockFileAt(folder->get(), "." + std::string(domain) + ".lock");
    if (!held) return nullptr;
    return std::make_unique<HeldDomainLock>(std::move(*held));
}

pv::Value SimPreferences::copyValue(std::string_view key, std::string_view domain) {
    if (faults_.shouldFail("prefs.copyValue")) return {};
    if (!usable(domain)) return {};
    std::lock_guard lock(mutex_);
    pv::Value value = readStored(domain).values.get(key);
    // A stored value hides the initial one. When the file is blocked or corrupt no key is found in
    // it, so the initial value answers.
    if (value.isNone()) {
        if (auto it = initial_.find(domain); it != initial_.end()) value = it->second.get(key);
    }
    // Without the deep copy, a caller changing a nested value could reach into the one kept in
    // initial_.
    return value.deepCopy();
}

bool SimPreferences::setValue(std::string_view key, const pv::Value& value, std::string_view domain) {
    if (faults_.shouldFail("prefs.setValue")) return false;
    if (!usable(domain)) return false;
    // The lock spans the read and the write; otherwise two threads setting different keys could
    // each start from the old file, and the later write would drop the other's key.
    std::lock_guard lock(mutex_);
    Stored stored = readStored(domain);
    // A deep copy: the caller may go on changing its dictionary afterwards.
    stored.values.set(key, value.deepCopy());
    return writeStored(domain, stored);
}

bool SimPreferences::synchronize(std::string_view domain) {
    if (faults_.shouldFail("prefs.synchronize")) return false;
    if (!usable(domain)) return false;
    std::lock_guard lock(mutex_);
    // Each setValue has already written its file, so this rewrites what is there. A domain without
    // a file gets one holding an empty dictionary, and a corrupt file is set aside.
    return writeStored(domain, readStored(domain));
}

std::string SimPreferences::currentApplicationDomain() { return applicationDomain_; }

}  // namespace sim
