#include "platform/sim/sim_file_system.hpp"

#include <sys/statvfs.h>

namespace sim {
namespace {

// A count the profile gave as a number: negative or fractional counts are
// refused by the loader, but a device built in code may hold anything.
bool readCount(const pv::Value& v, std::uint64_t& out) {
    if (!v.isNumber() || pv::isFloatType(v.numberType())) return false;
    if (pv::isSignedType(v.numberType()) && v.asI64() < 0) return false;
    out = v.asU64();
    return true;
}

bool machineStatistics(const std::string& path, platform::FileSystemStatistics& out) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return false;
    // f_blocks counts fragments; f_frsize is their size (0 on old systems,
    // where blocks and fragments are the same).
    out.blockCount = static_cast<std::uint64_t>(st.f_blocks);
    out.blockSize = static_cast<std::uint64_t>(st.f_frsize != 0 ? st.f_frsize : st.f_bsize);
    return true;
}

}  // namespace

bool SimFileSystem::statistics(const std::string& path, platform::FileSystemStatistics& out) {
    if (faults_.shouldFail("fileSystem.statistics")) return false;
    const pv::Value volumes = volumes_ ? volumes_() : pv::Value();
    if (volumes.isDictionary() && volumes.contains(path)) {
        const pv::Value volume = volumes.get(path);
        platform::FileSystemStatistics answer{};
        if (!volume.isDictionary() || !readCount(volume.get("blocks"), answer.blockCount) ||
            !readCount(volume.get("blockSize"), answer.blockSize)) {
            return false;
        }
        out = answer;
        return true;
    }
    platform::FileSystemStatistics answer{};
    if (!machineStatistics(path, answer)) return false;
    out = answer;
    return true;
}

}  // namespace sim
