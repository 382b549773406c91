// A fresh private temporary directory (mode 0700), removed with everything in
// it when the owner goes away.
#pragma once

#include <string>

namespace sim {

class PrivateDirectory {
public:
    PrivateDirectory() = default;
    // Creates "<system temporary folder>/<prefix>-XXXXXX"; path() stays empty
    // when that fails.
    static PrivateDirectory create(const std::string& prefix);
    ~PrivateDirectory();
    PrivateDirectory(PrivateDirectory&& other) noexcept;
    PrivateDirectory& operator=(PrivateDirectory&& other) noexcept;
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    const std::string& path() const noexcept { return path_; }

private:
    void remove() noexcept;
    std::string path_;
};

}  // namespace sim
