// A folder filled all or nothing: files, subfolders and links go in beneath
// it without following anything planted there, and a run that does not keep
// what it wrote leaves the folder as it found it.
#include "platform/new_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Linux shows one entry per open descriptor under /proc/self/fd, so two equal counts mean that
// nothing opened in between was left open.
std::size_t openDescriptors() {
    // The iterator's own descriptor is counted each time alike.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "" when the step worked, else its one-line message.
std::string failure(const diag::Status& status) { return status ? std::string() : status.message(); }

// Gives each test an empty folder to work in and checks for leaked descriptors at the end. The
// NewFolder objects are locals of the test bodies, so they are already destroyed when TearDown
// counts.
class NewFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::path(::testing::TempDir()) / ("new-folder-" + std::to_string(::getpid()));
        // Process ids come round again, so a folder left by a run that died early may bear this
        // name.
        fs::remove_all(base_);
        fs::create_directories(base_);
        descriptors_ = openDescriptors();
    }
    void TearDown() override {
        EXPECT_EQ(openDescriptors(), descriptors_) << "a descriptor was left open";
        fs::remove_all(base_);
    }
    fs::path base_;
    std::size_t descriptors_ = 0;
};

TEST_F(NewFolderTest, KeptFilesFoldersAndLinksStay) {
    const fs::path dir = base_ / "capture";
    {
        // The inner block destroys the NewFolder before the checks below, which therefore see what
        // its destructor leaves behind.
        platform::files::NewFolder folder;
        ASSERT_EQ(failure(folder.open(dir.string())), "");
        EXPECT_EQ(failure(folder.writeFile("sys/class/net/eth0/address", "a4:83:e7:2c:51:9d\n")), "");
        EXPECT_EQ(failure(folder.writeFile("manifest.json", "{}\n")), "");
        EXPECT_EQ(failure(folder.makeFolder("sys/class/thermal")), "");
        EXPECT_EQ(failure(folder.makeFolder("sys/class/thermal")), "");  // already there: fine
        EXPECT_EQ(failure(folder.makeFolder("")), "");                   // the folder itself
        EXPECT_FALSE(folder.makeFolder(".."));
        // No earlier step made "etc", so makeLink has to create the parent folder itself.
        EXPECT_EQ(failure(folder.makeLink("etc/localtime", "/usr/share/zoneinfo/Europe/Berlin")), "");
        folder.keep();
    }
    EXPECT_EQ(contents(dir / "sys/class/net/eth0/address"), "a4:83:e7:2c:51:9d\n");
    EXPECT_EQ(contents(dir / "manifest.json"), "{}\n");
    EXPECT_TRUE(fs::is_directory(dir / "sys/class/thermal"));
    EXPECT_EQ(fs::read_symlink(dir / "etc/localtime"), "/usr/share/zoneinfo/Europe/Berlin");
    // No temporary file is left beside what was written.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // A leading dot is taken as the sign of a temporary file, so nothing this test writes on
        // purpose may have a name that starts with one.
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

TEST_F(NewFolderTest, WhatIsPlantedInsideIsNeitherFollowedNorReplaced) {
    const fs::path dir = base_ / "capture";
    fs::create_directories(dir / "sub");
    const fs::path outside = base_ / "outside.txt";
    std::ofstream(outside) << "keep me";
    fs::create_symlink(outside, dir / "ftl-stats.bin");
    // The target does not exist: a write that followed this link would create base_/missing, which
    // is checked for below.
    fs::create_symlink(base_ / "missing", dir / "dangling.bin");
    // Opening a pipe for writing normally waits for a reader, so a writeFile that simply opened it
    // would hang here rather than fail.
    ASSERT_EQ(::mkfifo((dir / "msp-0.bin").c_str(), 0600), 0);
    fs::create_directory_symlink(base_, dir / "linked");
    fs::create_directory(dir / "folder.bin");

    platform::files::NewFolder folder;
    ASSERT_EQ(failure(folder.open(dir.string())), "");
    struct Case {
        std::string relative;
        std::string words;
    };
    // The two "linked/" rows put the link in the middle of the path: the last name is an ordinary
    // file or does not exist yet, and the write must still be refused because of the folder above
    // it.
    for (const Case& c : std::vector<Case>{{"ftl-stats.bin", "symbolic link"},
                                           {"dangling.bin", "symbolic link"},
                                           {"msp-0.bin", "named pipe"},
                                           {"folder.bin", "directory"},
                                           {"linked/outside.txt", "symbolic link"},
                                           {"linked/new.bin", "symbolic link"},
                                           {"../escape.bin", "not a name inside"},
                                           {"", "not a name inside"}}) {
        const std::string error = failure(folder.writeFile(c.relative, "new"));
        EXPECT_NE(error.find(c.words), std::string::npos) << c.relative << ": " << error;
        EXPECT_NE(error.find(dir.string()), std::string::npos) << error;  // names the file
    }
    // Folders and links follow the same rule as files: no step goes through a planted link, and a
    // name already taken by a link is not replaced.
    EXPECT_FALSE(folder.makeFolder("linked/inner"));
    EXPECT_FALSE(folder.makeLink("ftl-stats.bin", "elsewhere"));
    EXPECT_EQ(contents(outside), "keep me");
    EXPECT_FALSE(fs::exists(base_ / "missing"));
    EXPECT_FALSE(fs::exists(base_ / "new.bin"));
    EXPECT_FALSE(fs::exists(base_ / "inner"));
    EXPECT_FALSE(fs::exists(base_ / "escape.bin"));
    EXPECT_TRUE(fs::is_symlink(dir / "ftl-stats.bin"));
    EXPECT_TRUE(fs::is_fifo(dir / "msp-0.bin"));
}

// Without keep(), what the run wrote is taken out again: the folder it made
// goes too; a folder that was there stays, with what others had put in it.
TEST_F(NewFolderTest, WhatIsNotKeptIsTakenOut) {
    const fs::path made = base_ / "made";
    const fs::path existing = base_ / "existing";
    fs::create_directory(existing);
    // The same steps run on a folder that open() has to create and on one that was there before,
    // since cleaning up differs only in whether the folder itself goes.
    for (const fs::path& dir : {made, existing}) {
        {
            platform::files::NewFolder folder;
            ASSERT_EQ(failure(folder.open(dir.string())), "");
            ASSERT_EQ(failure(folder.writeFile("proc/sys/kernel/hostname", "box\n")), "");
            ASSERT_EQ(failure(folder.makeFolder("sys/class/hwmon")), "");
            ASSERT_EQ(failure(folder.makeLink("etc/localtime", "/usr/share/zoneinfo/UTC")), "");
            ASSERT_EQ(failure(folder.writeFile("one.bin", "1")), "");
            // Written around the NewFolder while it is still open, so its clean-up has to tell its
            // own entries from those of others.
            if (dir == existing) std::ofstream(dir / "theirs.txt") << "not ours";
        }
        if (dir == made) {
            EXPECT_FALSE(fs::exists(made));
        } else {
            ASSERT_TRUE(fs::is_directory(existing));
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(existing)) left.push_back(entry.path().filename());
            // The whole listing is compared, so the folders made on the way to a file or link,
            // such as proc, sys and etc, must be gone too.
            EXPECT_EQ(left, std::vector<std::string>{"theirs.txt"});
        }
    }
}

TEST_F(NewFolderTest, OpeningSaysWhatIsWrong) {
    std::ofstream(base_ / "file") << "x";
    // One object serves both attempts: a failed open leaves it closed and free to try another
    // path.
    platform::files::NewFolder folder;
    const std::string onFile = failure(folder.open((base_ / "file").string()));
    EXPECT_NE(onFile.find("not a folder"), std::string::npos) << onFile;
    const std::string noParent = failure(folder.open((base_ / "no/such/parent").string()));
    EXPECT_NE(noParent.find("cannot be created"), std::string::npos) << noParent;
    // Missing parents are not created, so "no" must not appear even though open() was asked for a
    // folder three levels down.
    EXPECT_FALSE(fs::exists(base_ / "no"));
    EXPECT_FALSE(folder.writeFile("a.bin", "x"));  // nothing open
}

}  // namespace
