// File-system statistics for a platform that has no such service.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoFileSystem final : public FileSystem {
public:
    bool statistics(const std::string&, FileSystemStatistics&) override { return false; }
};

}  // namespace

FileSystem& fileSystem() {
    static NoFileSystem instance;
    return instance;
}

}  // namespace platform::standin
