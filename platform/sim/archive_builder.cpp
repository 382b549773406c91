#include "platform/sim/archive_builder.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sim/unique_fd.hpp"

namespace sim {

namespace {

struct ArchiveWriteFree {
    void operator()(archive* a) const noexcept { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const noexcept { archive_entry_free(e); }
};
using ArchiveWriter = std::unique_ptr<archive, ArchiveWriteFree>;
using ArchiveEntry = std::unique_ptr<archive_entry, EntryFree>;

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool isPlainFileName(std::string_view s) {
    return s.find('/') == std::string_view::npos && s.find('\0') == std::string_view::npos;
}

// Removes the partly written archive unless it was finished.
class PartialFile {
public:
    explicit PartialFile(std::string path) : path_(std::move(path)) {}
    ~PartialFile() {
        if (!kept_) ::unlink(path_.c_str());
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    void keep() noexcept { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

class SimArchive final : public platform::Archive {
public:
    explicit SimArchive(FaultInjector& faults) : faults_(faults) {}

    bool addFile(const std::string& path, std::string& error) override;
    std::optional<std::string> writeTempFile(std::string_view nameTemplate, const std::string& directory,
                                             std::string_view suffix, std::string& error) override;

private:
    bool writeMember(archive* writer, const std::string& path, std::string& error);

    FaultInjector& faults_;
    std::vector<std::string> files_;
};

bool SimArchive::addFile(const std::string& path, std::string& error) {
    const std::string name = inQuotes(fileNameOf(path));
    if (faults_.shouldFail("archive.addFile")) {
        error = "The file " + name + " couldn't be opened because of a simulated failure.";
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errno == ENOENT || errno == ENOTDIR
                    ? "The file " + name + " couldn't be opened because there is no such file."
                    : "The file " + name + " couldn't be opened: " + std::strerror(errno) + ".";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "The file " + name + " couldn't be opened because it is not a regular file.";
        return false;
    }
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        error = errno == EACCES || errno == EPERM
                    ? "The file " + name + " couldn't be opened because you don't have permission to view it."
                    : "The file " + name + " couldn't be opened: " + std::strerror(errno) + ".";
        return false;
    }
    files_.push_back(path);
    return true;
}

bool SimArchive::writeMember(archive* writer, const std::string& path, std::string& error) {
    const std::string name = fileNameOf(path);
    const std::string cannot = "The file " + inQuotes(name) + " couldn't be archived";
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        error = cannot + ": " + std::strerror(errno) + ".";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = cannot + " because it is not a regular file.";
        return false;
    }
    ArchiveEntry entry(archive_entry_new());
    if (!entry) {
        error = cannot + ": out of memory.";
        return false;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    archive_entry_set_pathname_utf8(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), st.st_mode & 0777);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK) {
        error = cannot + ": " + (archive_error_string(writer) ? archive_error_string(writer) : "write error") + ".";
        return false;
    }
    // Exactly the size in the header goes in: a file that shrinks or grows
    // meanwhile must not leave a member whose data disagrees with it.
    std::uint64_t left = size;
    std::vector<char> chunk(64 * 1024);
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        const ssize_t n = ::read(fd.get(), chunk.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = cannot + ": " + std::strerror(errno) + ".";
            return false;
        }
        if (n == 0) {
            error = cannot + " because it changed while it was read.";
            return false;
        }
        if (archive_write_data(writer, chunk.data(), static_cast<std::size_t>(n)) != n) {
            error = cannot + ": " + (archive_error_string(writer) ? archive_error_string(writer) : "write error") + ".";
            return false;
        }
        left -= static_cast<std::uint64_t>(n);
    }
    return true;
}

std::optional<std::string> SimArchive::writeTempFile(std::string_view nameTemplate, const std::string& directory,
                                                     std::string_view suffix, std::string& error) {
    if (faults_.shouldFail("archive.writeTempFile")) {
        error = "The archive couldn't be written because of a simulated failure.";
        return std::nullopt;
    }
    if (!isPlainFileName(nameTemplate) || !isPlainFileName(suffix)) {
        error = "The archive name " + inQuotes(std::string(nameTemplate) + std::string(suffix)) +
                " is not a plain file name.";
        return std::nullopt;
    }
    constexpr std::string_view kRandom = "XXXXXX";
    std::string name(nameTemplate);
    if (!name.ends_with(kRandom)) name += name.empty() ? std::string(kRandom) : "." + std::string(kRandom);
    const std::string pattern = (std::filesystem::path(directory) / (name + std::string(suffix))).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    UniqueFd fd(::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC));
    if (!fd) {
        error = "The archive couldn't be created in " + inQuotes(directory) + ": " + std::strerror(errno) + ".";
        return std::nullopt;
    }
    const std::string path(buffer.data());
    PartialFile partial(path);
    const std::string cannot = "The archive " + inQuotes(fileNameOf(path)) + " couldn't be written";
    auto archiveError = [&](archive* a) {
        const char* text = a ? archive_error_string(a) : nullptr;
        return cannot + ": " + (text ? text : "out of memory") + ".";
    };

    ArchiveWriter writer(archive_write_new());
    if (!writer || archive_write_add_filter_gzip(writer.get()) != ARCHIVE_OK ||
        archive_write_set_format_pax_restricted(writer.get()) != ARCHIVE_OK ||
        archive_write_open_fd(writer.get(), fd.get()) != ARCHIVE_OK) {
        error = archiveError(writer.get());
        return std::nullopt;
    }
    for (const std::string& file : files_) {
        if (!writeMember(writer.get(), file, error)) return std::nullopt;
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        error = archiveError(writer.get());
        return std::nullopt;
    }
    if (::fsync(fd.get()) != 0 || !fd.close()) {
        error = cannot + ": " + std::strerror(errno) + ".";
        return std::nullopt;
    }
    partial.keep();
    return path;
}

}  // namespace

std::unique_ptr<platform::Archive> SimArchiveBuilder::create() { return std::make_unique<SimArchive>(faults_); }

}  // namespace sim
