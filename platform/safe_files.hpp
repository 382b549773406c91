// Reading and writing files that may not be what their names suggest.
//
// Every file the tools and the simulated device touch goes through here:
//
//   reading      The file is opened without blocking (a named pipe or a
//                device never holds the caller up), checked to be a regular
//                file, and its size checked against a cap before a byte is
//                read. The cap holds for what is actually read as well, in
//                case the file grows.
//   replacing    The new content goes to a hidden temporary file beside the
//                target (".NAME.XXXXXX"), is flushed, and is renamed over
//                the target; the folder is flushed after. Only a regular
//                file or a missing name is replaced. A symbolic link is
//                refused, never followed and never replaced: whoever wants
//                the file behind a link names that file. A directory, named
//                pipe, device or socket is refused, naming what it is.
//   appending    Whole lines or nothing: the file is opened without
//                following a link and without blocking, and must be a
//                regular file; appenders hold an exclusive lock for the
//                append, which is one flush for all the lines given at
//                once, so that a failed write or flush is cut back to where
//                the first of them began without touching anyone else's. A
//                file whose last line lacks its line end (a writer killed
//                mid-line) is ended first, so the new lines start clean.
//   folders      Within a state directory, folders are opened one step at a
//                time without following links: the state directory itself
//                may be a link, nothing inside it may be.
//   litter       Temporary files of a killed writer are removed by the next
//                writer in the same folder, once they are a minute old.
//
// A failure is a status whose message is one short phrase ("is a named pipe,
// not a regular file", "No space left on device"), for the caller to put
// behind the file's name; its reason is NotFound for a missing file or
// folder, BadInput for one that is not what it should be (a link, a device,
// too large) and Failed for the rest.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "platform/unique_fd.hpp"
#include "pv/value.hpp"

namespace platform::files {

// "a named pipe", "a character device", "a directory", ... for a file mode.
std::string describeFileType(mode_t mode);

// Reads a whole regular file of at most `maxSize` bytes. With `noFollow`, a
// symbolic link at `path` is refused as well.
diag::Result<std::string> readRegularFile(const std::string& path, std::uint64_t maxSize, bool noFollow = false);
// The same for `name` inside the open folder `folder`, never following a link.
diag::Result<std::string> readRegularFileAt(int folder, const std::string& name, std::uint64_t maxSize);

// Opens `relative` ("analytics", "crashreporter/submissions") inside the
// folder `base`: `base` itself may be a symbolic link, no step below it may.
// With `create`, missing folders are made (mode 0755).
diag::Result<UniqueFd> openFolderBeneath(const std::string& base, std::string_view relative, bool create);

// Replaces `name` in the open folder `folder` with `bytes` as described above;
// a new file gets `mode` (less the umask). Stale temporaries of this name are
// removed first.
diag::Status replaceFileAt(int folder, const std::string& name, std::string_view bytes, mode_t mode = 0666);
// The same for a path; its folder is found as given (links and all).
diag::Status replaceFile(const std::string& path, std::string_view bytes, mode_t mode = 0666);
// Checks, without writing, that `path` could be replaced: its folder exists
// and the name is missing or a regular file.
diag::Status checkReplaceable(const std::string& path);

// Appends `lines` (one or more whole lines, each ending in '\n') to `name` in
// the open folder `folder`, creating the file (mode 0644) when missing: one
// write and one flush for all of them, all or nothing as above.
diag::Status appendLinesAt(int folder, const std::string& name, std::string_view lines);
// The same for one line.
inline diag::Status appendLineAt(int folder, const std::string& name, std::string_view line) {
    return appendLinesAt(folder, name, line);
}
// The same for the first `size` bytes of the open file `source`, whole lines
// gathered beforehand: one lock, one write and one flush for all of them, and
// on any failure nothing of them is left in the file.
diag::Status appendFileAt(int folder, const std::string& name, int source, std::uint64_t size);
// How many times appends in this process have flushed a file to the disk
// (the flush after a cut-back included): what an append costs in waits for
// the disk, for tests and measurements.
std::uint64_t appendFlushCount() noexcept;

// A new file in the open folder `folder` that has no name, for reading and
// writing: it is gone once closed, even when the process dies. Where the file
// system has no such files, a hidden name ("." + hint + ".XXXXXX") is made
// and removed at once.
diag::Result<UniqueFd> openUnnamedFileAt(int folder, std::string_view hint);
// Writes all of `bytes` to the open descriptor `fd`.
diag::Status writeWhole(int fd, std::string_view bytes);

// Holds an exclusive lock on `name` (created when missing) in `folder` for as
// long as the returned descriptor is open; waits for other holders. Fails
// when the lock file cannot be opened or locked.
diag::Result<UniqueFd> lockFileAt(int folder, const std::string& name);

// True for the temporary names replaceFileAt uses for `target`:
// "." + target + "." + six letters or digits.
bool isReplacementTemporary(std::string_view name, std::string_view target);
// A fresh name "<prefix>XXXXXX" with six random letters and digits.
std::string temporaryName(std::string_view prefix);

// Removes the regular files in `folder` for which `isOurs` holds and whose
// last change is at least `minimumAgeSeconds` old. Links, folders and other
// files are left alone. Returns how many were removed.
std::size_t removeStaleTemporaries(int folder, const std::function<bool(std::string_view)>& isOurs,
                                   double minimumAgeSeconds = 60);

// The lines of a JSON-lines text, each parsed; a line that does not parse,
// and a last line without its line end, is skipped and counted.
struct JsonLines {
    std::vector<pv::Value> values;
    std::size_t skipped = 0;
};
JsonLines parseJsonLines(std::string_view text);

}  // namespace platform::files
