// nandinfo capture: the controller's answers saved as files that the decoders
// read as they are and a profile replays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::lines;
using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;

// Copies the whole stream buffer in binary mode, so the bytes arrive unchanged. A file that cannot
// be opened gives an empty string rather than a failure, which leaves it to the caller's checks to
// notice.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture object for each test, so captures, profiles and state never pass
// from one test to another. Within a test, the runs made through nandinfo() are given the same
// state folder.
class CaptureCommand : public ::testing::Test {
protected:
    TempDir dir;

    // The common options go after the command's own arguments, and -j is needed because the tests
    // parse the output as JSON. The list is taken by value, so the caller's copy stays as it was
    // and can be used for a second run.
    ToolRun nandinfo(std::vector<std::string> args) {
        args.insert(args.end(), {"--state", dir.file("state"), "-j"});
        return runTool(DIAG_TOOL_NANDINFO, args);
    }
};

TEST_F(CaptureCommand, TheCaptureDecodesAndReplaysAsTheDevice) {
    const std::string capture = dir.file("capture");
    const ToolRun r = nandinfo({"capture", capture});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Text that does not parse falls back to a none value, so the check of the class name below
    // also shows that real content was compared.
    const pv::Value manifest = pv::fromJson(readFile(capture + "/manifest.json")).valueOr(pv::Value());
    EXPECT_EQ(pv::fromJson(r.out).valueOr(pv::Value()).get("result"), manifest);
    EXPECT_EQ(manifest.get("controller").get("class"), pv::String("ZorvaANS3NVMeController"));
    // Kept for the telemetry decoding below, which is given the chip id, manufacturer id and bus
    // count as options. Taking them from the manifest shows that a capture carries what its own
    // decoding needs.
    const pv::Value characteristics = manifest.get("controller").get("characteristics");

    std::vector<std::string> names;
    for (const pv::Value& file : manifest.get("files").elements()) {
        names.push_back(file.get("file").str());
        // Each file is what the manifest says it is.
        EXPECT_EQ(std::filesystem::file_size(capture + "/" + file.get("file").str()), file.get("size").asU64());
        EXPECT_TRUE(file.get("command").isNumber());
        EXPECT_TRUE(file.get("selector").isNumber());
    }
    // The comparison covers order as well as names, so a file added to the capture or listed in
    // another place means a change here.
    EXPECT_EQ(names,
              (std::vector<std::string>{"ftl-stats.bin", "msp-0.bin", "msp-1.bin", "msp-2.bin", "legacy-stats.bin",
                                        "band-stats.bin", "telemetry-0.bin", "telemetry-1.bin", "telemetry-2.bin",
                                        "defects.bin", "snapshot.bin", "snapshot-header.bin"}));

    // The decoders read the files as they are.
    EXPECT_EQ(nandinfo({"decode", "ftl", capture + "/ftl-stats.bin"}).exitCode, 0);
    EXPECT_EQ(nandinfo({"decode", "msp", capture + "/msp-1.bin"}).exitCode, 0);
    EXPECT_EQ(nandinfo({"decode", "legacy", capture + "/legacy-stats.bin"}).exitCode, 0);
    // The snapshot and its header are captured as two files, and the decoder takes the second
    // through an option.
    EXPECT_EQ(nandinfo({"snapshot", capture + "/snapshot.bin", "--header", capture + "/snapshot-header.bin"}).exitCode,
              0);
    // Only the first of the three telemetry files is decoded, so the count of 2 below belongs to
    // that file alone.
    const ToolRun telemetry =
        nandinfo({"telemetry", capture + "/telemetry-0.bin", "--chip-id", characteristics.get("chip-id").str(),
                  "--manufacturer-id", characteristics.get("manufacturer-id").str(), "--num-bus",
                  std::to_string(characteristics.get("num-bus").asI64())});
    EXPECT_EQ(telemetry.exitCode, 0) << telemetry.err;
    EXPECT_EQ(pv::fromJson(telemetry.out).valueOr(pv::Value()).get("result").count(), 2u);

    // The default device with its controller answering from the capture is
    // the same device to the library.
    std::string profile = readFile(DIAG_SOURCE_DIR "/devices/default/profile.json");
    // The profile is edited as text, which relies on the exact spelling of the tunnel key and on
    // contentDeletion coming after it. If the first search finds nothing, the second starts at
    // npos and finds nothing either, and the assertions stop the test before replace could throw.
    const std::size_t from = profile.find("\"tunnel\": {");
    const std::size_t to = profile.find("\"contentDeletion\"", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The cut ends just before the contentDeletion key, which is why the new text closes with a
    // comma. Where several files were captured for one key, as with msp-0 to msp-2 for 221, they
    // form an array in number order.
    profile.replace(from, to - from,
                    R"("tunnel": {"13": {"file": "ftl-stats.bin"},
                                  "221": [{"file": "msp-0.bin"}, {"file": "msp-1.bin"}, {"file": "msp-2.bin"}],
                                  "11": {"file": "band-stats.bin"}, "15": {"file": "defects.bin"},
                                  "17": [{"file": "telemetry-0.bin"}, {"file": "telemetry-1.bin"},
                                         {"file": "telemetry-2.bin"}],
                                  "22": {"file": "snapshot.bin"}, "145": {"file": "snapshot-header.bin"}},
                       )");
    // The profile goes into the capture folder because it names the buffer files without a path.
    // The stream is a temporary that closes at the end of this statement, so the text is on file
    // before the tool reads it.
    std::ofstream(capture + "/profile.json") << profile;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"health", "--audience", "lab"}, {"whitelisted", "msp"}, {"info"}}) {
        std::vector<std::string> replay = args;
        replay.insert(replay.end(), {"--device", capture + "/profile.json"});
        // Without --device this run uses the default device and serves as the reference. Exit
        // codes are compared with each other rather than with 0, so what counts is that the replay
        // ends the same way.
        const ToolRun original = nandinfo(args);
        const ToolRun replayed = nandinfo(replay);
        EXPECT_EQ(replayed.exitCode, original.exitCode) << replayed.err;
        EXPECT_EQ(pv::fromJson(replayed.out).valueOr(pv::Value()).get("result"),
                  pv::fromJson(original.out).valueOr(pv::Value()).get("result"))
            << args.front();
    }
}

TEST_F(CaptureCommand, RefusesToMixCapturesAndSaysWhenNothingAnswered) {
    // A single unrelated file is enough for the folder to be refused, and a plain file in place of
    // the folder gets the same exit code 2.
    std::filesystem::create_directory(dir.file("full"));
    dir.write("full/old.bin", "x");
    const ToolRun full = nandinfo({"capture", dir.file("full")});
    EXPECT_EQ(full.exitCode, 2);
    EXPECT_NE(full.err.find("not empty"), std::string::npos) << full.err;
    dir.write("file", "x");
    EXPECT_EQ(nandinfo({"capture", dir.file("file")}).exitCode, 2);

    // This profile has a name and no registry, so there is no controller to ask. The exit code is
    // 1 here, against 2 for a target that is refused.
    dir.write("bare.json", R"({"name": "no controller"})");
    const ToolRun bare = nandinfo({"capture", dir.file("empty"), "--device", dir.file("bare.json")});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_EQ(pv::fromJson(bare.out).valueOr(pv::Value()).get("warnings"),
              pv::Array({pv::String("capture: the controller answered nothing to capture")}));
}

// A capture that cannot be written whole keeps nothing: one warning names the
// file that failed, the exit status is 1, and the folder is as it was (gone
// when the capture made it). A file-size limit stands in for a full disk: the
// controller's answers fit under it, the manifest written last does not.
TEST_F(CaptureCommand, AFailedWriteKeepsNothing) {
    const std::string prlimit = "/usr/bin/prlimit";
    if (::access(prlimit.c_str(), X_OK) != 0) GTEST_SKIP() << "no prlimit (util-linux) to limit the file size";
    // The 32 hex digits are an answer of 16 bytes, well below the limit of 300 bytes set below.
    dir.write("small.json", R"({"registry": [{"id": "nand", "class": "ZorvaANS3NVMeController",
        "driver": {"kind": "nand-controller", "tunnel": {"13": {"hex": "00112233445566778899aabbccddeeff"}}}}]})");
    std::filesystem::create_directory(dir.file("existing"));
    for (const std::string& capture : {dir.file("new"), dir.file("existing")}) {
        // Here prlimit is the program that is started and nandinfo its argument, so the fixture's
        // helper does not fit and --state and -j are written out. A write past the limit raises
        // SIGXFSZ, which by default ends the process, so the exit code 1 expected below also shows
        // that the tool outlives the signal.
        const ToolRun r = runTool(prlimit, {"--fsize=300", DIAG_TOOL_NANDINFO, "capture", capture, "--device",
                                            dir.file("small.json"), "--state", dir.file("state"), "-j"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        std::vector<std::string> captureLines;
        // The error output may hold other lines, so the capture warnings are picked out first.
        // Comparing the whole list then proves that there is exactly one. Its "File too large" is
        // the system's text for EFBIG.
        for (const std::string& line : lines(r.err)) {
            if (line.find("capture: ") != std::string::npos) captureLines.push_back(line);
        }
        EXPECT_EQ(captureLines, std::vector<std::string>{"nandinfo: warning: capture: " + capture +
                                                         "/manifest.json: cannot write: File too large; nothing "
                                                         "of the capture was kept"});
        const pv::Value result = pv::fromJson(r.out).valueOr(pv::Value()).get("result");
        // The result is still present after the failure, but lists no files, in line with what is
        // left on disk.
        EXPECT_EQ(result.get("files"), pv::Array()) << r.out;
        if (capture == dir.file("new")) {
            EXPECT_FALSE(std::filesystem::exists(capture));
        } else {
            EXPECT_TRUE(std::filesystem::is_empty(capture));
        }
    }
}

}  // namespace
