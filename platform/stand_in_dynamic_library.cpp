// The dynamic library loader for a platform that has none: nothing loads.
#include "platform/dynamic_library.hpp"

namespace platform {
namespace {

class NoDynamicLibraryLoader final : public DynamicLibraryLoader {
public:
    std::shared_ptr<DynamicLibrary> load(std::span<const std::string_view>) override { return nullptr; }
    std::string lastError() override { return "no dynamic library loader on this device"; }
};

}  // namespace

DynamicLibraryLoader& DynamicLibraryLoader::standIn() {
    static NoDynamicLibraryLoader instance;
    return instance;
}

}  // namespace platform
