#include "tools/common/state_dir.hpp"

#include <filesystem>
#include <system_error>

namespace tools {

std::optional<std::string> defaultStateDir(const char* xdgStateHome, const char* home) {
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/') {
        return (std::filesystem::path(xdgStateHome) / "diagreporter").string();
    }
    if (home != nullptr && home[0] != '\0') {
        return (std::filesystem::path(home) / ".local" / "state" / "diagreporter").string();
    }
    return std::nullopt;
}

bool ensureDirectory(const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        error = "cannot create directory " + path + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        error = "not a directory: " + path;
        return false;
    }
    return true;
}

}  // namespace tools
