// Appending whole lines to a shared file: a batch gathered in an unnamed
// file goes in with one flush, all of it or none of it, after a fragment left
// by a killed writer is ended, and batches of writers appending at once never
// mix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/safe_files.hpp"
#include "platform/unique_fd.hpp"
#include "pv/json.hpp"

namespace {

namespace fs = std::filesystem;
using platform::UniqueFd;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// "" when the step worked, else its one-line message.
std::string failure(const diag::Status& status) { return status ? std::string() : status.message(); }

// A JSON line of about `size` bytes that says who wrote it.
std::string line(int writer, int batch, int index, std::size_t size = 80) {
    std::string text = R"({"w":)" + std::to_string(writer) + R"(,"b":)" + std::to_string(batch) + R"(,"l":)" +
                       std::to_string(index) + R"(,"pad":")";
    text.append(size > text.size() + 3 ? size - text.size() - 3 : 0, 'x');
    return text + "\"}\n";
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l;
    return text;
}

// Lets writes run into a file-size limit (soft only, so that it can be
// lifted again) with the failure reported rather than the process killed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, saved_.rlim_max};
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*signal_)(int) = nullptr;
    bool ok_ = false;
};

class AppendTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::path(::testing::TempDir()) / ("append-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_);
        folder_ = UniqueFd(::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder_);
    }
    void TearDown() override {
        folder_.reset();
        fs::remove_all(base_);
    }
    // The lines gathered in an unnamed file of the folder, then appended from it.
    diag::Status append(const std::vector<std::string>& lines) {
        diag::Result<UniqueFd> spool = platform::files::openUnnamedFileAt(folder_.get(), "events.jsonl");
        if (!spool) return spool.status();
        std::uint64_t size = 0;
        for (const std::string& l : lines) {
            if (diag::Status written = platform::files::writeWhole(spool->get(), l); !written) return written;
            size += l.size();
        }
        return platform::files::appendFileAt(folder_.get(), "events.jsonl", spool->get(), size);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(base_)) out.push_back(entry.path().filename().string());
        return out;
    }
    fs::path file() const { return base_ / "events.jsonl"; }

    fs::path base_;
    UniqueFd folder_;
};

TEST_F(AppendTest, ABatchGoesInWithOneFlushAfterTheFragmentOfAKilledWriterIsEnded) {
    const std::string before = line(0, 0, 0) + R"({"w":9,"cut)";
    put(file(), before);
    const std::vector<std::string> batch{line(1, 0, 0), line(1, 0, 1), line(1, 0, 2)};

    const std::uint64_t flushes = platform::files::appendFlushCount();
    ASSERT_EQ(failure(append(batch)), "");
    EXPECT_EQ(platform::files::appendFlushCount() - flushes, 1u);
    EXPECT_EQ(contents(file()), before + "\n" + joined(batch));

    // A new file is made for the first batch; a batch larger than one copy
    // step still goes in whole and in order, and the unnamed file that
    // gathered it leaves no name behind.
    fs::remove(file());
    std::vector<std::string> many;
    for (int l = 0; l < 3000; ++l) many.push_back(line(2, 0, l, 20 + l % 70));
    ASSERT_EQ(failure(append(many)), "");
    EXPECT_EQ(contents(file()), joined(many));
    EXPECT_EQ(fs::status(file()).permissions() & fs::perms::owner_write, fs::perms::owner_write);
    EXPECT_EQ(names(), std::vector<std::string>{"events.jsonl"});
}

TEST_F(AppendTest, ABatchThatDoesNotFitLeavesNothingOfItself) {
    const std::string kept = line(0, 0, 0);
    const std::string fragment = R"({"w":9,"cut)";
    const std::vector<std::string> batch{line(1, 0, 0, 100), line(1, 0, 1, 100), line(1, 0, 2, 100)};
    struct Case {
        const char* what;
        std::string before;
        std::size_t room;  // bytes the limit allows past what is there
    };
    const Case cases[] = {
        {"part of the first line fits", kept, 50},
        {"two lines fit, not the third", kept, 250},
        {"only the end of the fragment fits", kept + fragment, 1},
        {"the fragment's end and a line fit", kept + fragment, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(file(), c.before);
        std::string why;
        {
            const FileSizeLimit limit(c.before.size() + c.room);
            ASSERT_TRUE(limit.ok());
            why = failure(append(batch));
        }
        EXPECT_EQ(why, std::strerror(EFBIG));
        EXPECT_EQ(contents(file()), c.before);
    }
    // With room again the same batch goes in whole after the fragment.
    ASSERT_EQ(failure(append(batch)), "");
    EXPECT_EQ(contents(file()), kept + fragment + "\n" + joined(batch));
}

TEST_F(AppendTest, WritersAppendingAtOnceKeepEachBatchWholeAndTogether) {
    constexpr int kWriters = 8;
    constexpr int kBatches = 40;
    constexpr int kLines = 5;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int b = 0; b < kBatches; ++b) {
                std::vector<std::string> batch;
                // Some batches span several pages, so that unguarded writes would mix.
                for (int l = 0; l < kLines; ++l) batch.push_back(line(w, b, l, 64 + ((w * 7 + b * 13 + l) % 5) * 1500));
                failed += append(batch) ? 0 : 1;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    const platform::files::JsonLines parsed = platform::files::parseJsonLines(contents(file()));
    EXPECT_EQ(parsed.skipped, 0u);
    ASSERT_EQ(parsed.values.size(), std::size_t{kWriters} * kBatches * kLines);
    std::vector<int> nextBatch(kWriters, 0);
    for (std::size_t i = 0; i < parsed.values.size(); i += kLines) {
        const int writer = static_cast<int>(parsed.values[i].get("w").asI64());
        ASSERT_GE(writer, 0);
        ASSERT_LT(writer, kWriters);
        // Each writer's batches in its own order, each batch's lines together.
        for (int l = 0; l < kLines; ++l) {
            const pv::Value& v = parsed.values[i + static_cast<std::size_t>(l)];
            EXPECT_EQ(v.get("w").asI64(), writer) << "line " << i + static_cast<std::size_t>(l);
            EXPECT_EQ(v.get("b").asI64(), nextBatch[static_cast<std::size_t>(writer)]);
            EXPECT_EQ(v.get("l").asI64(), l);
        }
        ++nextBatch[static_cast<std::size_t>(writer)];
    }
}

}  // namespace
