/*
 * Supplies the files a profile names, either from a folder on disk or from a table compiled into
 * the program. Both sources are wrapped as a FileReader, so the loader need not know which one it
 * has. The folder reader checks the path as text, then with links resolved, before it reads.
 */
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
    // Paths are compared by whole components, so "/a/bc" is not within "/a/b". The inner path is
    // inside, or equal, when the outer one is used up first.
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

}  // namespace

FileReader directoryFileReader(std::string directory) {
    return [directory = std::move(directory)](const std::string& relativePath) -> diag::Result<std::string> {
        namespace fs = std::filesystem;
        const auto outside = [] {
            return diag::Status::described(diag::Reason::BadInput, {}, "not a path inside the profile's folder");
        };
        if (!isContainedRelativePath(relativePath)) return outside();
        // A profile given as a bare file name has an empty parent folder, which means the current
        // directory.
        const fs::path base = directory.empty() ? fs::path(".") : fs::path(directory);
        const fs::path file = base / relativePath;
        std::error_code ec;
        // Both sides are resolved, since a link in the folder's own path would otherwise make its
        // files look outside. The weak form accepts a missing file, so the read below can report
        // it.
        const fs::path realBase = fs::weakly_canonical(base, ec);
        const fs::path realFile = ec ? fs::path() : fs::weakly_canonical(file, ec);
        if (!ec && !isWithin(realFile, realBase)) return outside();
        return readWholeFile(file);
    };
}

std::optional<std::string_view> embeddedFile(std::string_view name) noexcept {
    // The table ends with an entry whose name is null.
    for (const EmbeddedFile* f = kDefaultDeviceFiles; f->name != nullptr; ++f) {
        if (name == f->name) return std::string_view(reinterpret_cast<const char*>(f->data), f->size);
    }
    return std::nullopt;
}

diag::Status noSuchFile() { return diag::Status::described(diag::Reason::NotFound, {}, "No such file or directory"); }

FileReader embeddedFileReader() {
    return [](const std::string& relativePath) -> diag::Result<std::string> {
        // The reader's result owns its text, so the embedded bytes are copied here.
        if (const std::optional<std::string_view> text = embeddedFile(relativePath)) return std::string(*text);
        return noSuchFile();
    };
}

}  // namespace sim
