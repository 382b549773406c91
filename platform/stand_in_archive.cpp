// An archive builder for a platform without one: every archive it makes
// refuses every file and writes nothing, saying so in its error text.
#include "platform/archive.hpp"

namespace platform {
namespace {

class NoArchive final : public Archive {
public:
    bool addFile(const std::string& path, std::string& error) override {
        error = "cannot add \"" + path + "\": no archive service on this device";
        return false;
    }
    std::optional<std::string> writeTempFile(std::string_view, const std::string& directory, std::string_view,
                                             std::string& error) override {
        error = "cannot write an archive in \"" + directory + "\": no archive service on this device";
        return std::nullopt;
    }
};

class NoArchiveBuilder final : public ArchiveBuilder {
public:
    std::unique_ptr<Archive> create() override { return std::make_unique<NoArchive>(); }
};

}  // namespace

ArchiveBuilder& ArchiveBuilder::standIn() {
    static NoArchiveBuilder instance;
    return instance;
}

}  // namespace platform
