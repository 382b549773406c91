#include "platform/sim/profile_files.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/sim/buffer.hpp"
#include "platform/sim/embedded_files.hpp"
#include "platform/sim/file_io.hpp"

namespace sim {

namespace {

bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

}  // namespace

FileReader directoryFileReader(std::string directory) {
    return [directory = std::move(directory)](const std::string& relativePath, std::string& bytes, std::string& error) {
        namespace fs = std::filesystem;
        if (!isContainedRelativePath(relativePath)) {
            error = "not a path inside the profile's folder";
            return false;
        }
        const fs::path base = directory.empty() ? fs::path(".") : fs::path(directory);
        const fs::path file = base / relativePath;
        std::error_code ec;
        const fs::path realBase = fs::weakly_canonical(base, ec);
        const fs::path realFile = ec ? fs::path() : fs::weakly_canonical(file, ec);
        if (!ec && !isWithin(realFile, realBase)) {
            error = "not a path inside the profile's folder";
            return false;
        }
        return readWholeFile(file, bytes, error);
    };
}

FileReader embeddedFileReader() {
    return [](const std::string& relativePath, std::string& bytes, std::string& error) {
        for (const EmbeddedFile* f = kDefaultDeviceFiles; f->name != nullptr; ++f) {
            if (relativePath == f->name) {
                bytes.assign(reinterpret_cast<const char*>(f->data), f->size);
                return true;
            }
        }
        error = "No such file or directory";
        return false;
    };
}

}  // namespace sim
