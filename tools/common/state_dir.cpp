/*
 * Derives the default state directory from the two values the caller passes in, and creates a
 * directory on demand, reporting failure as a Status.
 */
#include "tools/common/state_dir.hpp"

#include <filesystem>
#include <system_error>

namespace tools {

std::optional<std::string> defaultStateDir(const char* xdgStateHome, const char* home) {
    // A relative or empty value falls through to home, as if it were unset.
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/') {
        return (std::filesystem::path(xdgStateHome) / "diagreporter").string();
    }
    if (home != nullptr && home[0] != '\0') {
        return (std::filesystem::path(home) / ".local" / "state" / "diagreporter").string();
    }
    return std::nullopt;
}

diag::Status ensureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        return diag::Status::described(diag::Reason::Failed, {},
                                       "cannot create directory " + path + ": " + ec.message());
    }
    // An error while checking also yields false and is reported here.
    if (!std::filesystem::is_directory(path, ec)) {
        return diag::Status::described(diag::Reason::BadInput, {}, "not a directory: " + path);
    }
    return {};
}

}  // namespace tools
