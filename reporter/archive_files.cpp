#include "reporter/archive_files.hpp"

#include <memory>

#include "platform/log_format.hpp"

namespace diag {

namespace {
constexpr int kArchiveLogCategory = 0;
constexpr std::string_view kArchiveSuffix = ".tar.gz";
}  // namespace

std::optional<std::string> archiveFiles(const std::vector<std::string>& files, std::string_view nameTemplate,
                                        std::string error) {
    const std::unique_ptr<platform::Archive> archive = platform::archiveBuilder().create();
    if (!archive) {
        platform::diagLog(kArchiveLogCategory, platform::DiagLevel::Error, "ERROR archiving logs: %@", error);
        return std::nullopt;
    }
    for (const std::string& file : files) {
        if (!archive->addFile(file, error)) {
            // The archive and what was added to it go with `archive`.
            platform::diagLog(kArchiveLogCategory, platform::DiagLevel::Error, "ERROR finding log(s): %@", error);
            return std::nullopt;
        }
    }
    std::optional<std::string> path =
        archive->writeTempFile(nameTemplate, platform::host().temporaryDirectory(), kArchiveSuffix, error);
    if (!path) {
        platform::diagLog(kArchiveLogCategory, platform::DiagLevel::Error, "ERROR archiving logs: %@", error);
        return std::nullopt;
    }
    return path;
}

}  // namespace diag
