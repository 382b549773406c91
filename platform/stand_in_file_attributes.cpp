// Item attributes for a platform that cannot read them.
#include "platform/file_attributes.hpp"

namespace platform {
namespace {

class NoFileAttributes final : public FileAttributes {
public:
    std::optional<double> creationDate(std::string_view) override { return std::nullopt; }
};

}  // namespace

FileAttributes& FileAttributes::standIn() {
    static NoFileAttributes instance;
    return instance;
}

}  // namespace platform
