/*
 * Makes a uniquely named temporary directory and deletes it with its contents when the owning
 * object goes away. The path doubles as the mark of ownership: while it is empty, after a failed
 * create or a move, remove does nothing.
 */
#include "platform/sim/private_directory.hpp"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace sim {

PrivateDirectory PrivateDirectory::create(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || base.empty()) base = "/tmp";
    const std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, NUL-terminated copy of
    // the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    PrivateDirectory dir;
    if (::mkdtemp(name.data()) != nullptr) dir.path_ = name.data();
    return dir;
}

PrivateDirectory::~PrivateDirectory() { remove(); }

PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrivateDirectory& PrivateDirectory::operator=(PrivateDirectory&& other) noexcept {
    if (this != &other) {
        // The directory held so far goes first; once its path is overwritten, nothing would delete
        // it.
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

void PrivateDirectory::remove() noexcept {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
}

}  // namespace sim
