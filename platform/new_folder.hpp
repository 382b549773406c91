// A folder that one run fills, all or nothing: the captures of the tools
// (`nandinfo capture DIR`, `nandinfo capture-host DIR`) write here.
//
// The folder is new or empty when the run starts (the caller checks that
// before it asks for one). Everything goes in beneath it without following a
// link at any step: each file through platform/safe_files (a temporary file
// beside it, flushed and renamed into place; a link, named pipe, device or
// folder found at its name is refused, never followed or replaced), each
// subfolder and link made fresh. A run that does not keep() what it wrote has
// it taken out again when the NewFolder goes, in reverse order, and the
// folder itself too when the run made it, so a failed capture leaves nothing
// half-written behind.
//
// A failure's message is one line naming the file ("DIR/NAME: No space left
// on device").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "platform/unique_fd.hpp"

namespace platform::files {

class NewFolder {
public:
    NewFolder() = default;
    ~NewFolder();
    NewFolder(NewFolder&& other) noexcept;
    NewFolder& operator=(NewFolder&& other) noexcept;
    NewFolder(const NewFolder&) = delete;
    NewFolder& operator=(const NewFolder&) = delete;

    // Opens `path` as the folder, making it (mode 0755) when it is missing;
    // its parent must exist. `path` itself may be a link to a folder.
    diag::Status open(const std::string& path);
    bool isOpen() const noexcept { return static_cast<bool>(folder_); }
    const std::string& path() const noexcept { return path_; }

    // `relative` is a path inside the folder ("sys/class/net/eth0/address");
    // missing folders on the way are made. ".." and empty names are refused.
    diag::Status writeFile(std::string_view relative, std::string_view bytes);
    diag::Status makeFolder(std::string_view relative);
    // A new symbolic link holding `target` as it is.
    diag::Status makeLink(std::string_view relative, const std::string& target);

    // The run succeeded: what it wrote stays.
    void keep() noexcept { kept_ = true; }

private:
    // The folder that holds `relative`'s last step, opened, and that step's
    // name; folders on the way are made (and remembered) with `create`.
    diag::Result<UniqueFd> openParent(std::string_view relative, std::string& name, bool create);
    void removeWritten() noexcept;

    struct Made {
        std::string relative;
        bool folder;
    };
    std::string path_;
    UniqueFd folder_;
    bool madeRoot_ = false;
    bool kept_ = false;
    std::vector<Made> made_;
};

}  // namespace platform::files
