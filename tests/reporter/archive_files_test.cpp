/*
 * Exercises diag::archiveFiles in two ways. The first tests let the simulated device's platform
 * write an archive, then read the file back with libarchive or look for what a failure left
 * behind. The later ones put a scripted builder into the current platform, which records each
 * request and fails on demand without touching the disk. Both read the outcome from the returned
 * path and from the "diag" log lines, so a replacement service must be installed before
 * archiveFiles is called.
 */
#include "reporter/archive_files.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim_fixture.hpp"

namespace {

namespace fs = std::filesystem;

struct Member {
    std::string name;
    std::string content;
};

// The members of a gzip-compressed tar file, or none when it cannot be read as one.
std::optional<std::vector<Member>> readTarGz(const std::string& path) {
    // The deleter is archive_read_free, so each early return below also releases the reader.
    const std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 16384) != ARCHIVE_OK) return std::nullopt;
    // libarchive also opens an uncompressed tar here, since reading without a filter needs no
    // enabling. The outermost filter has to be checked to prove that the file is gzip.
    if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP) return std::nullopt;
    std::vector<Member> members;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        // The entry belongs to the reader and is reused for the next header, so the path is copied
        // into the member at once.
        Member member{archive_entry_pathname(entry), {}};
        char buffer[4096];
        la_ssize_t n = 0;
        // Each call gives at most 4096 bytes; 0 ends the member and a negative count is an error.
        while ((n = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            member.content.append(buffer, static_cast<std::size_t>(n));
        }
        if (n < 0) return std::nullopt;
        members.push_back(std::move(member));
    }
    // The loop stops at the first status other than ARCHIVE_OK. Only the end of the archive counts
    // as success, so a damaged or cut-off file gives none instead of a shorter list.
    if (status != ARCHIVE_EOF) return std::nullopt;
    return members;
}

// Counts the direct entries, subdirectories included. The error_code overloads keep it from
// throwing on a directory that cannot be opened, which counts as 0.
std::size_t filesIn(const std::string& directory) {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

class ArchiveFilesTest : public SimTest {
protected:
    std::string writeLog(const std::string& name, const std::string& content) {
        const fs::path dir = fs::path(device.stateDir()) / "logs";
        fs::create_directories(dir);
        const fs::path path = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the content is
        // written out before the path is handed to a test.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::vector<std::string> diagLines() {
        std::vector<std::string> texts;
        for (const sim::LogLine& line : device.logs().lines()) {
            if (line.channel == "diag") texts.push_back(line.text);
        }
        return texts;
    }

    // Replaces one service of the device's platform.
    template <typename Setter> void installWith(Setter replace) {
        // The setter works on a copy of the Platform, so the object the device holds keeps its own
        // services, and those not replaced carry on in the copy.
        auto changed = std::make_shared<platform::Platform>(*device.platform());
        replace(*changed);
        platform::setCurrent(std::move(changed));
    }
};

TEST_F(ArchiveFilesTest, PacksTheFilesInOrderIntoAFreshTarGzInTheHostTemporaryDirectory) {
    const std::string first = writeLog("first.log", "one\n");
    // At 100000 bytes this member takes at least 25 reads of 4096 bytes in readTarGz, so content
    // lost or reordered between chunks would show.
    const std::string second = writeLog("second.log", std::string(100000, 'x'));

    const std::optional<std::string> path = diag::archiveFiles({first, second}, "storage-logs", "");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(fs::path(*path).parent_path(), fs::path(device.tmpDir()));
    EXPECT_TRUE(path->ends_with(".tar.gz")) << *path;

    const auto members = readTarGz(*path);
    ASSERT_TRUE(members.has_value());
    ASSERT_EQ(members->size(), 2u);
    // Only the end of the name is compared, which leaves open how much of the directory path the
    // archive stores.
    EXPECT_TRUE((*members)[0].name.ends_with("first.log")) << (*members)[0].name;
    EXPECT_EQ((*members)[0].content, "one\n");
    EXPECT_TRUE((*members)[1].name.ends_with("second.log")) << (*members)[1].name;
    EXPECT_EQ((*members)[1].content, std::string(100000, 'x'));
    EXPECT_TRUE(diagLines().empty());
}

TEST_F(ArchiveFilesTest, AnEmptyListStillGivesAValidArchive) {
    const std::optional<std::string> path = diag::archiveFiles({}, "empty", "");
    ASSERT_TRUE(path.has_value());
    const auto members = readTarGz(*path);
    ASSERT_TRUE(members.has_value());
    // An empty vector means a readable archive without members; an unreadable file would have
    // given nullopt and stopped the test above.
    EXPECT_TRUE(members->empty());

    // Each call writes a file of its own.
    const std::optional<std::string> again = diag::archiveFiles({}, "empty", "");
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, *path);
    EXPECT_TRUE(fs::exists(*path));
    EXPECT_TRUE(diagLines().empty());
}

TEST_F(ArchiveFilesTest, AMissingFileLogsOnceAndLeavesNoArchive) {
    const std::string present = writeLog("present.log", "here\n");
    const std::string missing = (fs::path(device.stateDir()) / "logs" / "missing.log").string();

    // The missing file stands between two readable ones, so one addition has already succeeded
    // when the failure comes. Even then no partial archive may stay in the temporary directory.
    EXPECT_EQ(diag::archiveFiles({present, missing, present}, "storage-logs", "unset"), std::nullopt);

    const std::vector<std::string> lines = diagLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("ERROR finding log(s): ")) << lines[0];
    // The description is the one the failing addition left, not the starting text.
    EXPECT_NE(lines[0].find("missing.log"), std::string::npos) << lines[0];
    EXPECT_LOG_COUNT(device, "diag", 0, "error", lines[0], 1);
    EXPECT_EQ(filesIn(device.tmpDir()), 0u);
}

TEST_F(ArchiveFilesTest, AFailingWriteLogsAndGivesNone) {
    const std::string log = writeLog("a.log", "a\n");
    // A regular file where the directory should be: unwritable even for root.
    const std::string notADirectory = writeLog("not-a-directory", "");
    struct BrokenHost : platform::Host {
        std::string directory;
        std::string temporaryDirectory() override { return directory; }
    };
    auto host = std::make_shared<BrokenHost>();
    host->directory = notADirectory;
    // Only the host is replaced. The archive builder is still the device's own, so the error comes
    // from a real attempt to write.
    installWith([&](platform::Platform& p) { p.host = host; });

    EXPECT_EQ(diag::archiveFiles({log}, "storage-logs", "unset"), std::nullopt);

    const std::vector<std::string> lines = diagLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("ERROR archiving logs: ")) << lines[0];
    // The caller's "unset" must have been overwritten by the description of the failed write.
    EXPECT_NE(lines[0], "ERROR archiving logs: unset");
    EXPECT_LOG_COUNT(device, "diag", 0, "error", lines[0], 1);
}

// A builder whose failures say nothing, and that records what it was asked
// to do.
struct ScriptedArchive : platform::Archive {
    // Both pointers borrow the vectors of the ScriptedBuilder that made this archive. The caller
    // owns the archive and may destroy it before the test looks, so the records are kept in the
    // builder, which the test holds.
    std::vector<std::string>* added = nullptr;
    std::vector<std::string>* writes = nullptr;
    bool failWrite = false;

    diag::Status addFile(const std::string& path) override {
        // The path is recorded before the outcome is chosen, so a failing path also appears in the
        // list. The failure carries a reason but no description.
        added->push_back(path);
        if (path == "missing") return diag::Status::failure(diag::Reason::NotFound);
        return {};
    }
    diag::Result<std::string> writeTempFile(std::string_view nameTemplate, const std::string& directory,
                                            std::string_view suffix) override {
        // The three arguments become one string, template|directory|suffix, so a single vector
        // comparison checks both their values and the number of writes.
        writes->push_back(std::string(nameTemplate) + "|" + directory + "|" + std::string(suffix));
        if (failWrite) return diag::Status::failure(diag::Reason::Failed);
        // No file is created; the template comes back as given, with its placeholder characters in
        // place.
        return directory + "/" + std::string(nameTemplate) + std::string(suffix);
    }
};

struct ScriptedBuilder : platform::ArchiveBuilder {
    bool noArchive = false;
    bool failWrite = false;
    std::vector<std::string> added;
    std::vector<std::string> writes;

    std::unique_ptr<platform::Archive> create() override {
        // Stands for a platform that cannot even start an archive; nothing is then added or
        // written.
        if (noArchive) return nullptr;
        auto archive = std::make_unique<ScriptedArchive>();
        archive->added = &added;
        archive->writes = &writes;
        archive->failWrite = failWrite;
        return archive;
    }
};

// The scripted failures give no description, so the log line must end with the text the caller
// passed in. Each row is one point of failure: adding a file, writing the archive, or creating it.
TEST_F(ArchiveFilesTest, FailuresLogWhateverTheErrorSlotHolds) {
    struct Case {
        const char* label;
        bool noArchive;
        bool failWrite;
        std::vector<std::string> files;
        std::vector<std::string> added;
        std::string line;
    };
    // In the first row the files are a, missing, b but only a and missing are expected as added:
    // the first failure ends the additions and b is not tried.
    const std::vector<Case> cases = {
        {"addition", false, false, {"a", "missing", "b"}, {"a", "missing"}, "ERROR finding log(s): initial text"},
        {"write", false, true, {"a", "b"}, {"a", "b"}, "ERROR archiving logs: initial text"},
        {"no archive", true, false, {"a"}, {}, "ERROR archiving logs: initial text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Earlier rows logged to the same device, so without this the comparison with a single
        // line would fail from the second row on.
        device.logs().clear();
        auto builder = std::make_shared<ScriptedBuilder>();
        builder->noArchive = c.noArchive;
        builder->failWrite = c.failWrite;
        installWith([&](platform::Platform& p) { p.archiveBuilder = builder; });

        EXPECT_EQ(diag::archiveFiles(c.files, "tpl", "initial text"), std::nullopt);
        EXPECT_EQ(builder->added, c.added);
        EXPECT_EQ(diagLines(), std::vector<std::string>{c.line});
        EXPECT_LOG_COUNT(device, "diag", 0, "error", c.line, 1);
    }
}

TEST_F(ArchiveFilesTest, WritesWithTheCallersTemplateAndTheTarGzSuffix) {
    auto builder = std::make_shared<ScriptedBuilder>();
    installWith([&](platform::Platform& p) { p.archiveBuilder = builder; });

    const auto path = diag::archiveFiles({"a", "b"}, "nand-logs-XXXX", "");
    // A single element also means a single write. The template must reach the builder unchanged,
    // and the directory must be the host's temporary one.
    EXPECT_EQ(builder->writes, std::vector<std::string>{"nand-logs-XXXX|" + device.tmpDir() + "|.tar.gz"});
    // The path returned is the one the builder answered with, not one put together again from the
    // template.
    EXPECT_EQ(path, device.tmpDir() + "/nand-logs-XXXX.tar.gz");
}

}  // namespace
