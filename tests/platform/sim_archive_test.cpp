// The simulated archive builder: gzip-compressed tar archives read back with
// libarchive, and the failures that must leave nothing behind.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/sim/private_directory.hpp"
#include "support/sim_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Builds gzip-compressed tar archives through platform::archiveBuilder() and checks them by
// reading them back with libarchive. The fixture supplies two separate folders: a private one for
// the source files, and the simulated device's temporary directory, where the archives land. A
// test adds files with addFile, writes with writeTempFile and hands the returned path to
// readArchive, whose names and contents are complete only when ok is set. addError and writeError
// turn results into text, so that one comparison covers both success and the exact message.
struct ReadBack {
    bool ok = false;
    std::vector<std::string> names;  // in archive order
    // Holds one entry per name, so a repeated member would show only in names, which grows with
    // each member read.
    std::map<std::string, std::string> contents;
};

// The reading side of the archive library also needs a UTF-8 character set
// for such names; this thread has one while the archive is read.
class ThreadUtf8 {
public:
    // newlocale gives null where the machine has no "C.UTF-8"; the thread's locale is then left
    // alone and there is nothing to undo.
    ThreadUtf8() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_ != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(utf8_);
    }
    // The thread must leave the locale before it is freed, since freeing one still in use is
    // undefined behaviour.
    ~ThreadUtf8() {
        if (utf8_ == static_cast<locale_t>(nullptr)) return;
        ::uselocale(previous_);
        ::freelocale(utf8_);
    }
    // A copy would free the same locale a second time.
    ThreadUtf8(const ThreadUtf8&) = delete;
    ThreadUtf8& operator=(const ThreadUtf8&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

ReadBack readArchive(const std::string& path) {
    // Declared first and so destroyed last: the reader is freed while the UTF-8 locale is still in
    // place.
    const ThreadUtf8 characterSet;
    ReadBack out;
    std::unique_ptr<archive, int (*)(archive*)> a(archive_read_new(), archive_read_free);
    // Only gzip and tar are enabled, so other formats are not recognised. A plain tar would still
    // open, because libarchive does not insist on a filter; hence the filter check at the end.
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), 16384) != ARCHIVE_OK) return out;
    archive_entry* entry = nullptr;
    int r = ARCHIVE_OK;
    // The last result is kept for after the loop: ARCHIVE_EOF is a proper end, while anything
    // else, a warning included, stops the reading and leaves ok false.
    while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        // The name as UTF-8 whatever this process's locale is.
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* raw = archive_entry_pathname(entry);
        if (utf8 == nullptr && raw == nullptr) return out;
        const std::string name = utf8 != nullptr ? utf8 : raw;
        std::string data;
        char chunk[4096];
        la_ssize_t n = 0;
        // Zero marks the end of this member's data and a negative number an error. A member of
        // 200000 bytes needs at least 49 rounds of 4096.
        while ((n = archive_read_data(a.get(), chunk, sizeof chunk)) > 0)
            data.append(chunk, static_cast<std::size_t>(n));
        // ok stays false, and the member that failed midway is not listed.
        if (n < 0) return out;
        out.names.push_back(name);
        out.contents[name] = data;
    }
    // Both filters must really be there: a plain tar or raw gzip is not what callers were promised.
    out.ok = r == ARCHIVE_EOF && archive_filter_code(a.get(), 0) == ARCHIVE_FILTER_GZIP &&
             (archive_format(a.get()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
    return out;
}

class SimArchiveTest : public SimTest {
protected:
    // The base class sets up first, because the host is asked for its directory right after. The
    // assertion ties that answer to this fixture's device before a test looks for archives there.
    void SetUp() override {
        SimTest::SetUp();
        tmp = platform::host().temporaryDirectory();
        ASSERT_EQ(tmp, device.tmpDir());
    }
    // The stream is a temporary, closed at the end of its statement, so the bytes are written out
    // before the path is handed on.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = files.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Apart from tmp, so that source files do not count when a test expects tmp to be empty.
    sim::PrivateDirectory files = sim::PrivateDirectory::create("archive-files");
    std::string tmp;
};

// "" when the file was added, else what the archive said.
std::string addError(platform::Archive& archive, const std::string& path) {
    const diag::Status added = archive.addFile(path);
    return added ? std::string() : added.message();
}

// What a failed write said; "" when it wrote.
std::string writeError(const diag::Result<std::string>& written) {
    return written ? std::string() : written.status().message();
}

TEST_F(SimArchiveTest, AnArchiveWithoutFilesIsAValidEmptyTarGz) {
    auto archive = platform::archiveBuilder().create();
    const auto path = archive->writeTempFile("logs", tmp, ".tar.gz");
    ASSERT_TRUE(path) << writeError(path);
    EXPECT_EQ(fs::path(*path).parent_path(), fs::path(tmp));
    const std::string name = fs::path(*path).filename().string();
    EXPECT_TRUE(name.starts_with("logs.")) << name;
    EXPECT_TRUE(name.ends_with(".tar.gz")) << name;
    // The middle part is not predictable, so only the length is compared: 5 for "logs.", 6 for the
    // filled-in characters and 7 for ".tar.gz" make 18.
    EXPECT_EQ(name.size(), std::string("logs.XXXXXX.tar.gz").size()) << name;
    const ReadBack back = readArchive(*path);
    EXPECT_TRUE(back.ok);
    EXPECT_TRUE(back.names.empty());
}

TEST_F(SimArchiveTest, EachFileIsOneMemberNamedByItsFileName) {
    // The explicit length is needed because the first byte is zero; without it the string would be
    // empty.
    const std::string binary("\x00\x01\xfe\xff", 4);
    const std::string big(200000, 'x');
    auto archive = platform::archiveBuilder().create();
    ASSERT_EQ(addError(*archive, write("storage.log", binary)), "");
    ASSERT_EQ(addError(*archive, write("system.log", big)), "");
    const auto path = archive->writeTempFile("diag-XXXXXX", tmp, ".tar.gz");
    ASSERT_TRUE(path) << writeError(path);
    EXPECT_TRUE(fs::path(*path).filename().string().starts_with("diag-"));
    // A name that brings its own XXXXXX has it filled in, where the plain "logs" of the test above
    // gets a dot and six characters added.
    EXPECT_EQ(fs::path(*path).filename().string().find("XXXXXX"), std::string::npos);
    const ReadBack back = readArchive(*path);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.names, (std::vector<std::string>{"storage.log", "system.log"}));
    EXPECT_EQ(back.contents.at("storage.log"), binary);
    EXPECT_EQ(back.contents.at("system.log"), big);
}

// Both problems are reported on adding, before any write, and the messages name the last part of
// the path without its folder.
TEST_F(SimArchiveTest, AddingSaysWhatIsWrongWithTheFile) {
    auto archive = platform::archiveBuilder().create();
    EXPECT_EQ(addError(*archive, files.path() + "/missing.log"),
              "The file \"missing.log\" couldn't be opened because there is no such file.");
    fs::create_directory(files.path() + "/logs");
    EXPECT_EQ(addError(*archive, files.path() + "/logs"),
              "The file \"logs\" couldn't be opened because it is not a regular file.");
}

TEST_F(SimArchiveTest, NamesInAnyScriptAreStoredAsUtf8WhateverTheLocale) {
    // The process keeps the "C" locale, where the archive library cannot
    // convert such names on its own.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    const std::vector<std::string> names = {
        "Журнал.log", "日志.log", "سجل.log", "ημερολόγιο.log", "記録 📦.log", "naïve café.log",
    };
    auto archive = platform::archiveBuilder().create();
    // Each file holds its own name as its text, so contents swapped between members would show.
    for (const std::string& name : names) ASSERT_EQ(addError(*archive, write(name, name)), "");
    const auto path = archive->writeTempFile("logs", tmp, ".tar.gz");
    ASSERT_TRUE(path) << writeError(path);
    const ReadBack back = readArchive(*path);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.names, names);
    for (const std::string& name : names) EXPECT_EQ(back.contents.at(name), name);
    // Neither the process's locale nor this thread's has changed.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    // Called with null, uselocale only reports the thread's locale and changes nothing.
    EXPECT_EQ(::uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);
}

TEST_F(SimArchiveTest, ANameThatIsNotUtf8IsRefusedWithWhatIsWrong) {
    // The byte 0xFF occurs nowhere in valid UTF-8. The message shows it as the four characters
    // \xFF, so the text itself stays readable.
    const std::string bad = write("bad\xff.log", "x");
    auto archive = platform::archiveBuilder().create();
    EXPECT_EQ(addError(*archive, bad),
              "The file \"bad\\xFF.log\" couldn't be archived because its name is not valid UTF-8.");

    // The archive goes on without it.
    ASSERT_EQ(addError(*archive, write("good.log", "y")), "");
    const auto path = archive->writeTempFile("logs", tmp, ".tar.gz");
    ASSERT_TRUE(path) << writeError(path);
    EXPECT_EQ(readArchive(*path).names, (std::vector<std::string>{"good.log"}));
}

TEST_F(SimArchiveTest, AFailedWriteLeavesNoFileBehind) {
    auto archive = platform::archiveBuilder().create();
    const std::string log = write("a.log", "text");
    ASSERT_EQ(addError(*archive, log), "");

    const std::string noFolder = writeError(archive->writeTempFile("logs", files.path() + "/no-such-dir", ".tar.gz"));
    EXPECT_TRUE(noFolder.starts_with("The archive couldn't be created in \"" + files.path() + "/no-such-dir\": "))
        << noFolder;
    EXPECT_FALSE(archive->writeTempFile("logs", log, ".tar.gz"));  // a file, not a folder
    // The check covers name and suffix joined together, as the quoted "../logs.tar.gz" shows.
    EXPECT_EQ(writeError(archive->writeTempFile("../logs", tmp, ".tar.gz")),
              "The archive name \"../logs.tar.gz\" is not a plain file name.");

    // The file vanishes between adding and writing: the partial archive goes too.
    fs::remove(log);
    // Adding this file succeeded earlier, so a file has to stay in place until the archive is
    // written.
    EXPECT_EQ(writeError(archive->writeTempFile("logs", tmp, ".tar.gz")),
              "The file \"a.log\" couldn't be archived: No such file or directory.");
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(SimArchiveTest, InjectedFaultsFailWithADescription) {
    auto archive = platform::archiveBuilder().create();
    // calls is the count so far, so one more picks the very next counted call: after 7 calls, the
    // 8th fails. The count has moved on by the second fault, so failAt is worked out afresh.
    device.faults().failAt = device.faults().calls + 1;
    EXPECT_NE(addError(*archive, write("a.log", "x")), "");
    device.faults().failAt = device.faults().calls + 1;
    EXPECT_NE(writeError(archive->writeTempFile("logs", tmp, ".tar.gz")), "");
    EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
