/*
 * Builds a .tar.gz from files on disk in two phases: addFile checks a file and remembers only its
 * path, and writeTempFile later reopens each remembered path and streams its bytes through
 * libarchive into a newly created file. The libarchive calls go through the table from
 * archiveLibrary(), whose `loaded` status has to be checked before the first of them. Cleanup
 * rests on scope: writer, character set, partial file and descriptor are locals of writeTempFile,
 * undone in reverse order on an early return. One member that fails gives up the whole archive.
 */
#include "platform/sim/archive_builder.hpp"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sim/archive_library.hpp"
#include "platform/sim/unique_fd.hpp"
#include "pv/utf8.hpp"

namespace sim {

namespace {

// unique_ptr skips its deleter for a null pointer, and a writer is made only once `loaded` has
// been checked, so the function pointer is set whenever this runs.
struct ArchiveWriteFree {
    void operator()(archive* a) const noexcept { archiveLibrary().archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const noexcept { archiveLibrary().archive_entry_free(e); }
};
using ArchiveWriter = std::unique_ptr<archive, ArchiveWriteFree>;
using ArchiveEntry = std::unique_ptr<archive_entry, EntryFree>;

// Drops the folders: "/var/log/a.txt" gives "a.txt", and a path ending in a slash gives an empty
// string.
std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A name for a message: quoted, with each byte that is not part of valid
// UTF-8 (or is a control character) shown as \xHH.
std::string inQuotes(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    // decodeUtf8 moves `pos` past what it looked at, so the bytes from `start` to `pos` are either
    // one character to copy as it is or bytes to escape. A newline, 0x0A, comes out as the four
    // characters \x0A.
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t start = pos;
        const char32_t cp = pv::decodeUtf8(s, pos);
        if (cp != pv::kInvalidUtf8 && cp >= 0x20 && cp != 0x7F) {
            out.append(s.substr(start, pos - start));
            continue;
        }
        for (std::size_t i = start; i < pos; ++i) {
            const auto byte = static_cast<unsigned char>(s[i]);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out + "\"";
}

// libarchive turns a member's UTF-8 name into the calling thread's character
// set on the way into the tar headers; under the "C" locale it cannot, and it
// crashes on a name that is not ASCII. The archive is therefore written under
// a UTF-8 character set, for this thread only and only while it is written, so
// the result does not depend on the process's locale and nothing else sees it.
class ThreadUtf8CharacterSet {
public:
    // With a null base, the categories outside LC_CTYPE_MASK are those of the "C" locale. When
    // newlocale fails, the thread's locale stays as it was and the destructor has nothing to undo.
    ThreadUtf8CharacterSet() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_ != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(utf8_);
    }
    // The old locale goes back before the new one is freed, because a locale that a thread still
    // uses must not be freed.
    ~ThreadUtf8CharacterSet() {
        if (utf8_ == static_cast<locale_t>(nullptr)) return;
        ::uselocale(previous_);
        ::freelocale(utf8_);
    }
    ThreadUtf8CharacterSet(const ThreadUtf8CharacterSet&) = delete;
    ThreadUtf8CharacterSet& operator=(const ThreadUtf8CharacterSet&) = delete;
    // False when the C library has no UTF-8 locale: then only ASCII names
    // can be stored.
    bool active() const noexcept { return utf8_ != static_cast<locale_t>(nullptr); }

private:
    locale_t utf8_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

bool isAscii(std::string_view s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// A slash would let the name lead into another folder, and a NUL would cut short the C string
// handed to mkostemps. An empty name passes.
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

// An archive failure, in the words the user reads.
diag::Status failed(std::string text) { return diag::Status::described(diag::Reason::Failed, {}, std::move(text)); }

// Neither step empties the list of paths, so each successful writeTempFile call makes a new
// archive of everything added so far, in the order added and with duplicates kept.
class SimArchive final : public platform::Archive {
public:
    explicit SimArchive(FaultInjector& faults) : faults_(faults) {}

    diag::Status addFile(const std::string& path) override;
    diag::Result<std::string> writeTempFile(std::string_view nameTemplate, const std::string& directory,
                                            std::string_view suffix) override;

private:
    diag::Status writeMember(archive* writer, const std::string& path, bool utf8Names);

    FaultInjector& faults_;
    std::vector<std::string> files_;
};

diag::Status SimArchive::addFile(const std::string& path) {
    const std::string name = inQuotes(fileNameOf(path));
    if (faults_.shouldFail("archive.addFile")) {
        return failed("The file " + name + " couldn't be opened because of a simulated failure.");
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return failed(errno == ENOENT || errno == ENOTDIR
                          ? "The file " + name + " couldn't be opened because there is no such file."
                          : "The file " + name + " couldn't be opened: " + std::strerror(errno) + ".");
    }
    if (!S_ISREG(st.st_mode)) {
        return failed("The file " + name + " couldn't be opened because it is not a regular file.");
    }
    if (!pv::isValidUtf8(fileNameOf(path))) {
        return failed("The file " + name + " couldn't be archived because its name is not valid UTF-8.");
    }
    // Opened only to learn now whether the file can be read; the descriptor closes on return, and
    // writeMember reads the bytes later. O_NONBLOCK keeps the open from waiting if a named pipe
    // has taken the file's place since the stat.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        return failed(errno == EACCES || errno == EPERM
                          ? "The file " + name + " couldn't be opened because you don't have permission to view it."
                          : "The file " + name + " couldn't be opened: " + std::strerror(errno) + ".");
    }
    files_.push_back(path);
    return {};
}

diag::Status SimArchive::writeMember(archive* writer, const std::string& path, bool utf8Names) {
    const std::string name = fileNameOf(path);
    const std::string cannot = "The file " + inQuotes(name) + " couldn't be archived";
    // Checked before libarchive sees the name: a header it cannot write
    // leaves the whole archive unusable.
    if (!pv::isValidUtf8(name)) {
        return failed(cannot + " because its name is not valid UTF-8.");
    }
    if (!utf8Names && !isAscii(name)) {
        return failed(cannot + " because the system has no UTF-8 character set to store its name with.");
    }
    // The type is checked on the open descriptor, so the file examined is the one read even if the
    // path changes meanwhile. Without O_NONBLOCK, a named pipe that has no writer would hold up
    // the open before that check is reached.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        return failed(cannot + ": " + std::strerror(errno) + ".");
    }
    if (!S_ISREG(st.st_mode)) {
        return failed(cannot + " because it is not a regular file.");
    }
    ArchiveEntry entry(archiveLibrary().archive_entry_new());
    if (!entry) {
        return failed(cannot + ": out of memory.");
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Returns 0 on failure, unlike archive_write_header below, which returns ARCHIVE_OK on
    // success.
    if (archiveLibrary().archive_entry_update_pathname_utf8(entry.get(), name.c_str()) == 0) {
        return failed(cannot + " because its name cannot be stored in the archive.");
    }
    archiveLibrary().archive_entry_set_filetype(entry.get(), AE_IFREG);
    // Only the read, write and execute bits are stored: a mode of 04755 becomes 0755.
    archiveLibrary().archive_entry_set_perm(entry.get(), st.st_mode & 0777);
    archiveLibrary().archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    archiveLibrary().archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (archiveLibrary().archive_write_header(writer, entry.get()) != ARCHIVE_OK) {
        return failed(cannot + ": " +
                      (archiveLibrary().archive_error_string(writer) ? archiveLibrary().archive_error_string(writer)
                                                                     : "write error") +
                      ".");
    }
    // Exactly the size in the header goes in: a file that shrinks or grows
    // meanwhile must not leave a member whose data disagrees with it.
    std::uint64_t left = size;
    std::vector<char> chunk(64 * 1024);
    // A file of 100000 bytes takes one read of up to 65536 bytes and, if that came back full,
    // another of up to 34464. An empty file skips the loop and is stored as a header alone. Bytes
    // added after the fstat are not asked for.
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        const ssize_t n = ::read(fd.get(), chunk.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            return failed(cannot + ": " + std::strerror(errno) + ".");
        }
        if (n == 0) {
            return failed(cannot + " because it changed while it was read.");
        }
        if (archiveLibrary().archive_write_data(writer, chunk.data(), static_cast<std::size_t>(n)) != n) {
            return failed(cannot + ": " +
                          (archiveLibrary().archive_error_string(writer) ? archiveLibrary().archive_error_string(writer)
                                                                         : "write error") +
                          ".");
        }
        left -= static_cast<std::uint64_t>(n);
    }
    return {};
}

diag::Result<std::string> SimArchive::writeTempFile(std::string_view nameTemplate, const std::string& directory,
                                                    std::string_view suffix) {
    if (faults_.shouldFail("archive.writeTempFile")) {
        return failed("The archive couldn't be written because of a simulated failure.");
    }
    if (!isPlainFileName(nameTemplate) || !isPlainFileName(suffix)) {
        return failed("The archive name " + inQuotes(std::string(nameTemplate) + std::string(suffix)) +
                      " is not a plain file name.");
    }
    constexpr std::string_view kRandom = "XXXXXX";
    std::string name(nameTemplate);
    // The X's must stand directly before the suffix: with ".tar.gz", "diag" becomes
    // "diag.XXXXXX.tar.gz", "diag.XXXXXX" gets no second set, and an empty template gives
    // "XXXXXX.tar.gz".
    if (!name.ends_with(kRandom)) name += name.empty() ? std::string(kRandom) : "." + std::string(kRandom);
    const std::string pattern = (std::filesystem::path(directory) / (name + std::string(suffix))).string();
    // mkostemps writes the letters it chose into its argument, so it gets a writable copy ending
    // in NUL. The suffix length tells it where the X's end: 7 for ".tar.gz".
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    UniqueFd fd(::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC));
    if (!fd) {
        return failed("The archive couldn't be created in " + inQuotes(directory) + ": " + std::strerror(errno) + ".");
    }
    const std::string path(buffer.data());
    // Declared after `fd` and before the writer: on failure the writer is freed while the
    // descriptor is still open, and only then is the file unlinked.
    PartialFile partial(path);
    const std::string cannot = "The archive " + inQuotes(fileNameOf(path)) + " couldn't be written";
    auto archiveError = [&](archive* a) {
        const char* text = a ? archiveLibrary().archive_error_string(a) : nullptr;
        return cannot + ": " + (text ? text : "out of memory") + ".";
    };

    if (const diag::Status& loaded = archiveLibrary().loaded; !loaded) {
        return failed(cannot + " because " + loaded.message() + ".");
    }
    // Declared before the writer, so that the UTF-8 character set still holds while the writer is
    // freed.
    const ThreadUtf8CharacterSet characterSet;
    ArchiveWriter writer(archiveLibrary().archive_write_new());
    if (!writer || archiveLibrary().archive_write_add_filter_gzip(writer.get()) != ARCHIVE_OK ||
        archiveLibrary().archive_write_set_format_pax_restricted(writer.get()) != ARCHIVE_OK ||
        archiveLibrary().archive_write_open_fd(writer.get(), fd.get()) != ARCHIVE_OK) {
        return failed(archiveError(writer.get()));
    }
    for (const std::string& file : files_) {
        if (diag::Status written = writeMember(writer.get(), file, characterSet.active()); !written) return written;
    }
    // Writes out the end of the tar and gzip streams, which has to come before the fsync. It is
    // called here and not left to the deleter, because the deleter ignores the result.
    if (archiveLibrary().archive_write_close(writer.get()) != ARCHIVE_OK) {
        return failed(archiveError(writer.get()));
    }
    if (::fsync(fd.get()) != 0 || !fd.close()) {
        return failed(cannot + ": " + std::strerror(errno) + ".");
    }
    partial.keep();
    return path;
}

}  // namespace

std::unique_ptr<platform::Archive> SimArchiveBuilder::create() { return std::make_unique<SimArchive>(faults_); }

}  // namespace sim
