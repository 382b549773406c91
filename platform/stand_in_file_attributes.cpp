// Item attributes for a platform that cannot read them.
#include "platform/stand_ins.hpp"

namespace platform::standin {
namespace {

class NoFileAttributes final : public FileAttributes {
public:
    std::optional<double> creationDate(std::string_view) override { return std::nullopt; }
};

}  // namespace

FileAttributes& fileAttributes() {
    static NoFileAttributes instance;
    return instance;
}

}  // namespace platform::standin
