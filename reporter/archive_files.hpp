// Packs log files into one gzip-compressed tar archive in the host's
// temporary directory, for reporters that hand logs to the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diag {

// Adds `files` in order to a new archive and writes it to a fresh file named
// from `nameTemplate` with the suffix ".tar.gz". What a failing step says is
// logged; `error` is the text logged for a step that says nothing (and for
// a platform that makes no archive). Returns the archive's path, which the caller
// owns, or none after logging the failure on the diagnostics log.
std::optional<std::string> archiveFiles(const std::vector<std::string>& files, std::string_view nameTemplate,
                                        std::string error);

}  // namespace diag
