// The archive builder of the diagnostics support library: packs files into one
// gzip-compressed tar archive written to a fresh temporary file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Archive {
public:
    virtual ~Archive() = default;
    // Adds one file. On failure returns false and sets `error` to a
    // human-readable description naming the file.
    virtual bool addFile(const std::string& path, std::string& error) = 0;
    // Writes the archive to a new file in `directory` whose name comes from
    // `nameTemplate` and ends in `suffix`. Returns its path, or nothing with
    // `error` set.
    virtual std::optional<std::string> writeTempFile(std::string_view nameTemplate, const std::string& directory,
                                                     std::string_view suffix, std::string& error) = 0;
};

class ArchiveBuilder {
public:
    virtual ~ArchiveBuilder() = default;
    // What the current platform hands out when it lacks this service.
    static ArchiveBuilder& standIn();
    virtual std::unique_ptr<Archive> create() = 0;
};

}  // namespace platform
