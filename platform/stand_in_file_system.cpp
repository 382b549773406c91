// File-system statistics for a platform that has no such service.
#include "platform/file_system.hpp"

namespace platform {
namespace {

class NoFileSystem final : public FileSystem {
public:
    bool statistics(const std::string&, FileSystemStatistics&) override { return false; }
};

}  // namespace

FileSystem& FileSystem::standIn() {
    static NoFileSystem instance;
    return instance;
}

}  // namespace platform
