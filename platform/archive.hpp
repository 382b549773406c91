// The archive builder of the diagnostics support library: packs files into one
// gzip-compressed tar archive written to a fresh temporary file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

class Archive {
public:
    virtual ~Archive() = default;
    // Adds one file. A failure's message is a human-readable description
    // naming the file.
    virtual diag::Status addFile(const std::string& path) = 0;
    // Writes the archive to a new file in `directory` whose name comes from
    // `nameTemplate` and ends in `suffix`. Returns its path, or why there is
    // none.
    virtual diag::Result<std::string> writeTempFile(std::string_view nameTemplate, const std::string& directory,
                                                    std::string_view suffix) = 0;
};

class ArchiveBuilder {
public:
    virtual ~ArchiveBuilder() = default;
    // What the current platform hands out when it lacks this service.
    static ArchiveBuilder& standIn();
    virtual std::unique_ptr<Archive> create() = 0;
};

}  // namespace platform
