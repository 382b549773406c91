/*
 * Permissions are set only on a directory created here, so an existing one keeps its mode; the
 * path is returned even when creation fails.
 */
#include "platform/sim/sim_host.hpp"

#include <filesystem>
#include <system_error>

namespace sim {

std::string SimHost::temporaryDirectory() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(tmpDir_, ec) && fs::create_directories(tmpDir_, ec)) {
        fs::permissions(tmpDir_, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return tmpDir_;
}

}  // namespace sim
