/*
 * Takes one platform archive through create, add and write and stops at the first step that fails,
 * so the caller gets either the path of a written archive or none after one logged error.
 */
#include "reporter/archive_files.hpp"

#include <memory>

#include "platform/log_format.hpp"

namespace diag {

namespace {
constexpr int kArchiveLogCategory = 0;
constexpr std::string_view kArchiveSuffix = ".tar.gz";

// What a failed step says; the starting text when it says nothing.
std::string said(const Status& failed, const std::string& error) {
    // Both parts must be empty for `error` to be used; a status with only a detail still gives its
    // own message().
    return failed.what().empty() && failed.detail().empty() ? error : failed.message();
}
}  // namespace

std::optional<std::string> archiveFiles(const std::vector<std::string>& files, std::string_view nameTemplate,
                                        std::string error) {
    const std::unique_ptr<platform::Archive> archive = platform::archiveBuilder().create();
    if (!archive) {
        // There is no Status to ask at this point, so `error` is logged as it is.
        platform::diagLog(kArchiveLogCategory, platform::DiagLevel::Error, "ERROR archiving logs: %@", error);
        return std::nullopt;
    }
    // An empty list skips the loop and still goes on to the write step.
    for (const std::string& file : files) {
        if (const Status added = archive->addFile(file); !added) {
            // The archive and what was added to it go with `archive`.
            platform::diagLog(kArchiveLogCategory, platform::DiagLevel::Error, "ERROR finding log(s): %@",
                              said(added, error));
            return std::nullopt;
        }
    }
    Result<std::string> path =
        archive->writeTempFile(nameTemplate, platform::host().temporaryDirectory(), kArchiveSuffix);
    if (!path) {
        platform::diagLog(kArchiveLogCategory, platform::DiagLevel::Error, "ERROR archiving logs: %@",
                          said(path.status(), error));
        return std::nullopt;
    }
    return std::move(*path);
}

}  // namespace diag
