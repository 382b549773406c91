// The tools on the host platform, reading fixture trees of a PC and an ARM
// media player (--device host --root), a capture of one, broken files, and
// the build machine itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixture_trees.hpp"
#include "platform/host/tree.hpp"
#include "pv/json.hpp"
#include "tool_process.hpp"
#include "unprivileged.hpp"

namespace {

using Keys = std::vector<std::string>;

// What one tool run left behind. The exit code is -1 until a run has filled it, the document stays
// empty when the output was not JSON, and the log is standard error split into lines.
struct ToolResult {
    int exitCode = -1;
    pv::Value doc;
    std::vector<std::string> log;
};

// Each call gets its own state directory, removed on return, so nothing one run stores can
// influence the next. The tool's own arguments go after the common options.
ToolResult runOn(const std::string& tool, const std::string& root, std::vector<std::string> args) {
    const tooltest::TempDir state;
    std::vector<std::string> all{"--device", "host", "--state", state.path(), "--format", "typed"};
    // An empty root leaves the option out, and the tool then reads the real machine.
    if (!root.empty()) {
        all.push_back("--root");
        all.push_back(root);
    }
    all.insert(all.end(), args.begin(), args.end());
    // The last list names the variable that could otherwise hand the tool a root from the caller's
    // environment.
    const tooltest::ToolRun r = tooltest::runTool(tool, all, {}, {"DIAGREPORTER_HOST_ROOT"});
    ToolResult out;
    out.exitCode = r.exitCode;
    const diag::Result<pv::Value> doc = pv::fromJson(r.out);
    // A non-fatal check, since the function returns a value. The message carries both output
    // streams, because a crashed tool often explains itself only there.
    EXPECT_TRUE(doc.ok()) << doc.status().message() << "\n" << r.out << "\n" << r.err;
    out.doc = doc.valueOr(pv::Value());
    out.log = tooltest::lines(r.err);
    return out;
}

// Returns the first report of the type. A missing one is recorded as a test failure and an empty
// value is returned, so the caller's remaining checks still run.
pv::Value reportOf(const ToolResult& run, std::string_view type) {
    for (const pv::Value& report : run.doc.get("reports").elements()) {
        if (report.get("type").str() == type) return report;
    }
    ADD_FAILURE() << "no report of " << type;
    return {};
}

std::vector<std::string> hostErrors(const ToolResult& run) {
    std::vector<std::string> out;
    for (const std::string& line : run.log) {
        // Searching backwards from position 0 can match at the start of the line and nowhere else,
        // so a line that merely mentions the prefix is not counted.
        if (line.rfind("host error: ", 0) == 0) out.push_back(line);
    }
    return out;
}

// GoogleTest constructs the fixture anew for each test, so each starts with an empty tree.
class HostMachine : public ::testing::Test {
protected:
    // Must stay declared before the tree: members are initialised in order of declaration, and the
    // tree takes its root from this path.
    tooltest::TempDir dir;
    host_test::FixtureTree tree{dir.path()};
};

TEST_F(HostMachine, PcReportsEveryComponent) {
    host_test::writePc(tree);
    const ToolResult run = runOn(DIAG_TOOL_DIAGREPORT, tree.root(), {"--all"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(hostErrors(run).empty());

    const pv::Value system = reportOf(run, "System").get("attributes");
    EXPECT_EQ(system.get("deviceName"), pv::String("workstation"));
    EXPECT_EQ(system.get("deviceType"), pv::String("QX-Station 7"));
    EXPECT_EQ(system.get("modelNumber"), pv::String("Rev 2"));
    // The three version fields all come from VERSION_ID in os-release, while the build is the
    // kernel release.
    EXPECT_EQ(system.get("deviceVersion"), pv::String("12"));
    EXPECT_EQ(system.get("systemVersion"), pv::String("12"));
    EXPECT_EQ(system.get("marketingVersion"), pv::String("12"));
    EXPECT_EQ(system.get("systemBuild"), pv::String("6.1.0-18-amd64"));
    EXPECT_EQ(system.get("cpuArchitecture"), pv::String("x86_64"));
    EXPECT_EQ(system.get("serialNumber"), pv::String("PC7Q2K9LX"));
    EXPECT_EQ(system.get("deviceSerialNumber"), pv::String("PC7Q2K9LX"));
    EXPECT_EQ(system.get("localTimeZone"), pv::String("Europe/Berlin"));
    // Two kinds of missing answer are kept apart: udid is null, while sik is an empty string.
    EXPECT_EQ(system.get("udid"), pv::Null());
    EXPECT_EQ(system.get("sik"), pv::String(""));
    EXPECT_FALSE(system.contains("demoActivated"));  // no activation service on the host
    // Uptime arrives as text. It is measured against the current time, so the test can only
    // require it to be positive.
    const double uptime = std::stod(system.get("systemUptime").str());
    EXPECT_GT(uptime, 0.0);  // booted at btime 1766300000, before now

    const pv::Value storage = reportOf(run, "Storage").get("attributes");
    EXPECT_EQ(storage.get("serialNumber"), pv::String("S4EWNX0R123456"));
    EXPECT_EQ(storage.get("nandTotalDiskCapacity"), pv::String("512110190592"));  // 1000215216 sectors
    // These figures describe the volume the temporary tree happens to lie on, so only their type
    // can be checked.
    EXPECT_TRUE(storage.get("nandCapacity").isString());
    EXPECT_TRUE(storage.get("nandAvailable").isString());
    const pv::Value health = storage.get("nandInfo");
    EXPECT_EQ(health.get("com.zorva.NANDInfo.Health.MaxPercentageNANDUsed"), pv::I64(12));
    EXPECT_EQ(health.get("com.zorva.NANDInfo.Health.HostReadErrors"), pv::I64(3));
    EXPECT_EQ(health.get("com.zorva.NANDInfo.Health.MaxE2EErrors"), pv::I64(0));
    EXPECT_EQ(health.get("ESR_APIErrorMessage"), pv::String("NA"));

    const pv::Value display = reportOf(run, "Display").get("attributes");
    EXPECT_EQ(display.get("productID"), pv::U32(49408));
    EXPECT_EQ(display.get("manufacturerPNPID"), pv::String("QLX"));
    EXPECT_EQ(display.get("product"), pv::String("QLX UHD TV"));
    EXPECT_EQ(display.get("physicalAddress"), pv::String("1.0.0.0"));
    EXPECT_EQ(display.get("weekOfManufacture"), pv::U32(23));
    EXPECT_EQ(display.get("yearOfManufacture"), pv::U32(2024));
    EXPECT_EQ(display.get("width").asU64(), 1920u);
    EXPECT_EQ(display.get("height").asU64(), 1080u);
    // The refresh rate is a period in seconds, 1/60, while the scan rate is the frequency, 60.
    EXPECT_DOUBLE_EQ(display.get("refreshRate").asF64(), 1.0 / 60.0);
    EXPECT_EQ(display.get("scanRate").asI64(), 60);

    const pv::Value sensors = reportOf(run, "Sensor").get("attributes");
    // Keys are compared in order. TCPU is the coretemp package, TS00 its "Core 0" and TNND the
    // NVMe composite sensor.
    EXPECT_EQ(sensors.keys(), (Keys{"TCPU", "TS00", "TNND"}));
    EXPECT_EQ(sensors.get("TCPU"), pv::F64(45.0));
    EXPECT_EQ(sensors.get("TS00"), pv::F64(41.0));
    EXPECT_EQ(sensors.get("TNND"), pv::F64(38.85));

    const pv::Value fan = reportOf(run, "Fan");
    EXPECT_EQ(fan.get("present"), pv::Bool(true));
    // The tree has fans at 1200 and 850; the first one gives the answer.
    EXPECT_EQ(fan.get("attributes").get("currentSpeed"), pv::U64(1200));

    const pv::Value wifi = reportOf(run, "WiFi");
    EXPECT_EQ(wifi.get("present"), pv::Bool(true));
    EXPECT_EQ(wifi.get("attributes").get("wifiAddress"), pv::String("a4:83:e7:2c:51:9d"));
    EXPECT_FALSE(wifi.get("attributes").contains("serialNumber"));
    const pv::Value bluetooth = reportOf(run, "Bluetooth");
    EXPECT_EQ(bluetooth.get("present"), pv::Bool(true));
    EXPECT_EQ(bluetooth.get("attributes").get("bluetoothAddress"), pv::String("a4:83:e7:2c:51:9e"));
    const pv::Value board = reportOf(run, "MLB");
    EXPECT_EQ(board.get("present"), pv::Bool(true));
    EXPECT_EQ(board.get("attributes").get("serialNumber"), pv::String("MB4410ZQ778"));
    EXPECT_EQ(reportOf(run, "Audio").get("present"), pv::Bool(true));
}

TEST_F(HostMachine, MediaPlayerReportsEveryComponent) {
    host_test::writeMediaPlayer(tree);
    const ToolResult run = runOn(DIAG_TOOL_DIAGREPORT, tree.root(), {"--all"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(hostErrors(run).empty());

    const pv::Value system = reportOf(run, "System").get("attributes");
    EXPECT_EQ(system.get("deviceName"), pv::String("livingroom"));
    // The device-tree file ends in a zero byte, which must not show up in the string.
    EXPECT_EQ(system.get("deviceType"), pv::String("Quillon MediaStick 4K"));
    EXPECT_EQ(system.get("serialNumber"), pv::String("MS0004217"));
    // There is no DMI directory in this tree, so the model number is null although the device type
    // is known.
    EXPECT_EQ(system.get("modelNumber"), pv::Null());
    EXPECT_EQ(system.get("deviceVersion"), pv::String("3.1"));
    EXPECT_EQ(system.get("systemBuild"), pv::String("5.15.92-media"));
    EXPECT_EQ(system.get("cpuArchitecture"), pv::String("aarch64"));
    EXPECT_EQ(system.get("localTimeZone"), pv::String("Europe/Lisbon"));

    const pv::Value storage = reportOf(run, "Storage").get("attributes");
    EXPECT_EQ(storage.get("serialNumber"), pv::String("0x3a1b2c4d"));
    // 30535680 sectors of 512 bytes. The small boot device in the same tree must not be chosen.
    EXPECT_EQ(storage.get("nandTotalDiskCapacity"), pv::String("15634268160"));
    const pv::Value health = storage.get("nandInfo");
    EXPECT_EQ(health.get("com.zorva.NANDInfo.Health.MaxPercentageNANDUsed"), pv::I64(20));  // type B 0x03
    EXPECT_EQ(health.get("ESR_APIErrorMessage"), pv::String("NA"));

    const pv::Value display = reportOf(run, "Display").get("attributes");
    EXPECT_EQ(display.get("manufacturerPNPID"), pv::String("ZRV"));
    EXPECT_EQ(display.get("productID"), pv::U32(0x0A31));
    EXPECT_EQ(display.get("product"), pv::String("Lounge TV"));
    EXPECT_EQ(display.get("physicalAddress"), pv::String("2.1.0.0"));
    EXPECT_EQ(display.get("weekOfManufacture"), pv::U32(7));
    EXPECT_EQ(display.get("yearOfManufacture"), pv::U32(2019));
    EXPECT_EQ(display.get("width").asU64(), 3840u);
    EXPECT_EQ(display.get("height").asU64(), 2160u);
    EXPECT_EQ(display.get("scanRate").asI64(), 30);

    const pv::Value sensors = reportOf(run, "Sensor").get("attributes");
    // The single thermal zone reads 52300 thousandths of a degree, hence 52.3.
    EXPECT_EQ(sensors.keys(), (Keys{"TCPU"}));
    EXPECT_EQ(sensors.get("TCPU"), pv::F64(52.3));

    const pv::Value fan = reportOf(run, "Fan");
    // An absent part still has a report: present is false and its attributes read as null, so
    // reportOf finds it.
    EXPECT_EQ(fan.get("present"), pv::Bool(false));
    EXPECT_EQ(fan.get("attributes").get("currentSpeed"), pv::Null());
    EXPECT_EQ(reportOf(run, "WiFi").get("present"), pv::Bool(false));
    EXPECT_EQ(reportOf(run, "Bluetooth").get("present"), pv::Bool(false));
    EXPECT_EQ(reportOf(run, "MLB").get("present"), pv::Bool(false));
    EXPECT_EQ(reportOf(run, "MLB").get("attributes").get("serialNumber"), pv::Null());
    EXPECT_EQ(reportOf(run, "Audio").get("present"), pv::Bool(false));
}

// Follows both health sources through the command that gives a verdict, first with a sound NVMe
// drive and then with an eMMC at the end of its life.
TEST_F(HostMachine, HealthFromNvmeLogAndFromEmmc) {
    host_test::writePc(tree);
    ToolResult run = runOn(DIAG_TOOL_NANDINFO, tree.root(), {"health", "--audience", "lab"});
    EXPECT_EQ(run.exitCode, 0);
    pv::Value result = run.doc.get("result");
    EXPECT_EQ(result.get("com.zorva.NANDInfo.Health.MaxPercentageNANDUsed"), pv::I64(12));
    EXPECT_EQ(result.get("com.zorva.NANDInfo.Health.SpareAvailablePercent"), pv::U64(97));
    EXPECT_EQ(result.get("com.zorva.NANDInfo.Health.HostReadErrors"), pv::I64(3));

    // The player gets a directory of its own, since writing it over the PC would leave the NVMe
    // files in place.
    const tooltest::TempDir other;
    const host_test::FixtureTree player(other.path());
    host_test::writeMediaPlayer(player);
    // 0x0B is the highest accepted life-time value and maps to 100 percent, the maximum checked
    // below.
    player.file("/sys/block/mmcblk0/device/life_time", "0x01 0x0B\n");  // main memory past its life
    // The urgent state is reported as 10 percent spare, half of what the warning state gives.
    player.file("/sys/block/mmcblk0/device/pre_eol_info", "0x03\n");
    run = runOn(DIAG_TOOL_NANDINFO, player.root(), {"health", "--audience", "lab"});
    // Past its rated life with the spare at its limit: worn, not failing.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.doc.get("verdict"), pv::String("worn"));
    result = run.doc.get("result");
    EXPECT_EQ(result.get("com.zorva.NANDInfo.Health.MaxPercentageNANDUsed"), pv::I64(100));
    EXPECT_EQ(result.get("com.zorva.NANDInfo.Health.SpareAvailablePercent"), pv::U64(10));
    EXPECT_EQ(result.get("com.zorva.NANDInfo.Health.IsNANDRetirable"), pv::I32(1));
}

// Each broken file gives one error line naming it, and only its answer goes.
TEST_F(HostMachine, MalformedFilesLeaveTheirAnswersAbsent) {
    host_test::writePc(tree);
    tree.file("/sys/class/hwmon/hwmon0/temp1_input", "hot\n");
    const auto edid = host_test::makeEdid();
    // An EDID base block is 128 bytes, so 100 bytes cut it off before its checksum.
    tree.file("/sys/class/drm/card0-HDMI-A-1/edid", host_test::Bytes(edid.begin(), edid.begin() + 100));
    // A health log must be exactly 512 bytes; the 100 here are refused because of their number,
    // before any field counts.
    tree.file("/dev/nvme0.health-log", host_test::Bytes(100, 0));
    tree.file("/sys/class/hwmon/hwmon2/fan1_input", std::string(8000, '1'));  // larger than a page
    const ToolResult run = runOn(DIAG_TOOL_DIAGREPORT, tree.root(), {"--all"});
    EXPECT_EQ(run.exitCode, 0);
    const auto errors = hostErrors(run);
    // Exactly one line for each of the four broken files, so a file read for several answers must
    // not be reported several times.
    ASSERT_EQ(errors.size(), 4u) << ::testing::PrintToString(run.log);
    const auto named = [&](const std::string& file) {
        int n = 0;
        // Matching the full path with its colon ties a line to one file, and a longer path with
        // the same beginning does not count. Each comparison adds 0 or 1.
        for (const std::string& line : errors) n += line.find(tree.root() + file + ": ") != std::string::npos;
        return n;
    };
    EXPECT_EQ(named("/sys/class/hwmon/hwmon0/temp1_input"), 1);
    EXPECT_EQ(named("/sys/class/drm/card0-HDMI-A-1/edid"), 1);
    EXPECT_EQ(named("/dev/nvme0.health-log"), 1);
    EXPECT_EQ(named("/sys/class/hwmon/hwmon2/fan1_input"), 1);

    const pv::Value sensors = reportOf(run, "Sensor").get("attributes");
    EXPECT_EQ(sensors.keys(), (Keys{"TS00", "TNND"}));  // the package is gone; the others keep their keys
    EXPECT_EQ(reportOf(run, "Display").get("attributes").get("product"), pv::Null());
    // With the first fan's file refused, the next fan, at 850, supplies the speed.
    EXPECT_EQ(reportOf(run, "Fan").get("attributes").get("currentSpeed"), pv::U64(850));
    const pv::Value storage = reportOf(run, "Storage").get("attributes");
    // The serial number has a file of its own, so it survives the broken health log while the wear
    // figure disappears.
    EXPECT_EQ(storage.get("serialNumber"), pv::String("S4EWNX0R123456"));
    EXPECT_FALSE(storage.get("nandInfo").contains("com.zorva.NANDInfo.Health.MaxPercentageNANDUsed"));
}

// A FIFO or a directory where a file belongs is not read, and nothing waits on it.
TEST_F(HostMachine, OnlyRegularFilesAreRead) {
    host_test::writeMediaPlayer(tree);
    // The regular file has to go first, because mkfifo fails on an existing path. Opening a FIFO
    // for reading normally blocks until a writer appears, so a tool that tried it that way would
    // hang here.
    tree.remove("/sys/class/thermal/thermal_zone0/temp");
    ASSERT_EQ(::mkfifo((tree.root() + "/sys/class/thermal/thermal_zone0/temp").c_str(), 0600), 0);
    tree.remove("/proc/sys/kernel/hostname");
    tree.directory("/proc/sys/kernel/hostname");
    const ToolResult run = runOn(DIAG_TOOL_DIAGREPORT, tree.root(), {"System", "Sensor:Temperature"});
    EXPECT_EQ(run.exitCode, 0);
    // Nodes of the wrong kind count as absent answers and produce no error line, unlike the
    // malformed files above.
    EXPECT_TRUE(hostErrors(run).empty());
    EXPECT_EQ(reportOf(run, "System").get("attributes").get("deviceName"), pv::Null());
    EXPECT_EQ(reportOf(run, "Sensor").get("attributes").count(), 0u);
}

// A read that gives no bytes says why, so that a caller can tell a missing
// file from one it may not read or one that is not a file at all.
TEST_F(HostMachine, ATreeReadSaysWhyItGaveNothing) {
    tree.file("/proc/sys/kernel/hostname", "box\n");
    tree.file("/sys/big", std::string(5000, 'x'));
    tree.directory("/sys/class/dir");
    ASSERT_EQ(::mkfifo((tree.root() + "/sys/fifo").c_str(), 0600), 0);
    std::vector<std::string> reported;
    // The callback collects the lines the tree reports. The vector is declared first, so it
    // outlives the tree that writes to it.
    const host::Tree t(tree.root(), [&](const std::string& line, platform::LineKind) { reported.push_back(line); });

    const diag::Result<std::string> good = t.read("/proc/sys/kernel/hostname");
    ASSERT_TRUE(good) << good.status().message();
    EXPECT_EQ(*good, "box\n");
    struct Case {
        const char* path;
        diag::Reason reason;
        // Held as a string because strerror may reuse its buffer on the next call, and two cases
        // are built from it.
        std::string message;
    };
    // The second path runs through a regular file, so the system answers ENOTDIR, which also
    // counts as not found. The 5000-byte file exceeds the 4096-byte limit and is refused outright,
    // not shortened.
    for (const Case& c : std::vector<Case>{
             {"/proc/missing", diag::Reason::NotFound, std::strerror(ENOENT)},
             {"/proc/sys/kernel/hostname/under", diag::Reason::NotFound, std::strerror(ENOTDIR)},
             {"/sys/class/dir", diag::Reason::BadInput, "is a directory, not a regular file"},
             {"/sys/fifo", diag::Reason::BadInput, "is a named pipe, not a regular file"},
             {"/sys/big", diag::Reason::BadInput, "larger than 4096 bytes; not read"},
         }) {
        const diag::Result<std::string> read = t.read(c.path);
        EXPECT_EQ(read.reason(), c.reason) << c.path;
        EXPECT_EQ(read.status().message(), c.message) << c.path;
    }
    // Only the file too large is worth a line; the rest are absent answers.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(tree.root() + "/sys/big: larger than 4096 bytes"), std::string::npos) << reported[0];
}

// Boards often mount "/" from /dev/root: the capacity is then the chosen drive's.
TEST_F(HostMachine, RootWithoutABlockDeviceTakesTheDrivesCapacity) {
    host_test::writeMediaPlayer(tree);
    // No block device in the tree is called "root", so the mount source leads to no drive. The
    // expected capacity is still that of mmcblk0, 30535680 * 512 bytes.
    tree.file("/proc/mounts", "/dev/root / ext4 ro 0 0\n");
    const ToolResult run = runOn(DIAG_TOOL_DIAGREPORT, tree.root(), {"Storage"});
    EXPECT_EQ(reportOf(run, "Storage").get("attributes").get("nandTotalDiskCapacity"), pv::String("15634268160"));
}

TEST_F(HostMachine, AnEmptyTreeIsAMachineWithoutParts) {
    const ToolResult run = runOn(DIAG_TOOL_DIAGREPORT, tree.root(), {"--all"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(hostErrors(run).empty());
    // One report for each of the nine component types, although the tree holds no files at all.
    EXPECT_EQ(run.doc.get("reports").count(), 9u);
    EXPECT_EQ(reportOf(run, "Storage").get("attributes").get("serialNumber"), pv::Null());
    const ToolResult health = runOn(DIAG_TOOL_NANDINFO, tree.root(), {"health"});
    // Without a drive there is nothing to take health from, and the command answers with this
    // error text in its document.
    EXPECT_EQ(health.doc.get("error"), pv::String("gatherASPFTLData: Could not get nand_exporter_t"));
}

// Copies a machine with capture-host and then reads original and copy alike: equal reports mean
// the capture took along each file those answers rest on.
TEST_F(HostMachine, CaptureHostCopiesWhatIsRead) {
    host_test::writePc(tree);
    const tooltest::TempDir out;
    const std::string capture = out.file("pc");
    const tooltest::TempDir state;
    tooltest::ToolRun r = tooltest::runTool(DIAG_TOOL_NANDINFO,
                                            {"--state", state.path(), "--root", tree.root(), "capture-host", capture});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const ToolResult original = runOn(DIAG_TOOL_DIAGREPORT, tree.root(), {"--all"});
    const ToolResult copied = runOn(DIAG_TOOL_DIAGREPORT, capture, {"--all"});
    // The file-system figures are those of the tree's own volume; all else is the machine's.
    auto withoutVolume = [](pv::Value reports) {
        std::string text;
        for (const pv::Value& report : reports.elements()) {
            pv::Value attributes = report.get("attributes");
            attributes.set("nandCapacity", pv::Value());
            attributes.set("nandAvailable", pv::Value());
            attributes.set("systemUptime", pv::Value());
            attributes.set("localTime", pv::Value());
            text += pv::toJson(report);
        }
        return text;
    };
    // The copy stands in another directory and is read by a later run, so volume figures and clock
    // readings can differ without the capture being wrong.
    EXPECT_EQ(withoutVolume(copied.doc.get("reports")), withoutVolume(original.doc.get("reports")));
    // A capture never writes over files.
    r = tooltest::runTool(DIAG_TOOL_NANDINFO,
                          {"--state", state.path(), "--root", tree.root(), "capture-host", capture});
    // The first capture now occupies the path, so the same command is refused with the exit code
    // used for bad usage.
    EXPECT_EQ(r.exitCode, 2);
}

// Runs the tools as a user without privilege: as root through setpriv as
// "nobody" (from copies of the tools when "nobody" cannot reach the build),
// as anyone else directly.
class UnprivilegedRuns {
public:
    // Decides once how the tools will be started. Without root, setpriv_ stays empty and run()
    // starts them directly. As root, setpriv has to be found, and each tool is paired with a
    // program that "nobody" can execute.
    UnprivilegedRuns() {
        host_test::openToOthers(state_.path(), true);
        if (!host_test::runningAsRoot()) return;
        setpriv_ = host_test::setprivProgram();
        if (setpriv_.empty()) {
            // Recorded and not acted on, because a constructor cannot skip a test; skipReason()
            // hands it to the test.
            skipReason_ = "running as root without setpriv (util-linux) to drop privileges";
            return;
        }
        host_test::openToOthers(bin_.path());
        for (const std::string& tool : {std::string(DIAG_TOOL_NANDINFO), std::string(DIAG_TOOL_DIAGREPORT)}) {
            bool reachable = false;
            {
                // Limited to this block, because the copying below needs the original identity
                // again.
                const host_test::ActAsNobody nobody;
                // AT_EACCESS makes the check use the effective user and group, where plain
                // access() would use the real ones. If the switch did not take effect, the tool
                // counts as unreachable and is copied.
                reachable = nobody.active() && ::faccessat(AT_FDCWD, tool.c_str(), X_OK, AT_EACCESS) == 0;
            }
            std::string copy = tool;
            if (!reachable) {
                copy = bin_.file(std::filesystem::path(tool).filename().string());
                std::filesystem::copy_file(tool, copy);
                // Sets the mode explicitly, so that others may execute the copy whatever the
                // build's file mode was.
                std::filesystem::permissions(copy, std::filesystem::perms(0755));
            }
            // Keyed by the original path, so tests go on naming the tools by their usual
            // constants.
            programs_.emplace_back(tool, copy);
        }
    }
    // Why the case cannot be made here, or none when it can: `refused` says,
    // run as the unprivileged user, whether what the case needs is refused.
    template <typename Probe> std::optional<std::string> skipReason(const Probe& refused) const {
        // A reason found during construction wins, and the probe is then not run.
        if (skipReason_) return skipReason_;
        bool holds = false;
        {
            // The probe runs inside this block and so sees the permissions "nobody" has. If it is
            // not refused there, the test's premise fails and the text below is returned.
            const host_test::ActAsNobody nobody;
            holds = refused();
        }
        if (holds) return std::nullopt;
        return "this user reads and writes files of any mode and cannot act as another user";
    }
    const std::string& state() const noexcept { return state_.path(); }

    // Call skipReason() first: when setpriv was needed but not found, setpriv_ is also empty, and
    // this would start the tool with the caller's full rights.
    tooltest::ToolRun run(const std::string& tool, const std::string& root,
                          const std::vector<std::string>& args) const {
        std::vector<std::string> all{"--device", "host", "--root", root, "--state", state_.path(), "--format", "typed"};
        all.insert(all.end(), args.begin(), args.end());
        if (setpriv_.empty()) return tooltest::runTool(tool, all, {}, {"DIAGREPORTER_HOST_ROOT"});
        std::string program = tool;
        for (const auto& [original, copy] : programs_) {
            if (original == tool) program = copy;
        }
        // The command starts with the options that drop privileges and the program; the tool's own
        // arguments have to follow it.
        std::vector<std::string> command = host_test::asNobody(program);
        command.insert(command.end(), all.begin(), all.end());
        return tooltest::runTool(setpriv_, command, {}, {"DIAGREPORTER_HOST_ROOT"});
    }

private:
    // Both directories live as long as this object, so it must outlast the runs and any use of a
    // file placed in state().
    tooltest::TempDir state_;
    tooltest::TempDir bin_;
    std::string setpriv_;
    // Empty means construction found no obstacle; the probe may still find one.
    std::optional<std::string> skipReason_;
    std::vector<std::pair<std::string, std::string>> programs_;
};

// Without permission to read the NVMe health log: one error line says so and
// how to get it, health is absent, and every command ends as it does for a
// controller that cannot be opened (a device whose controller has no driver).
TEST_F(HostMachine, HealthLogWithoutPermission) {
    host_test::writePc(tree);
    const std::string log = tree.root() + "/dev/nvme0.health-log";
    host_test::makeUnreadable(log);
    // Opens the way to the tree, so that the log's own mode is what stops the unprivileged user.
    host_test::openToOthers(dir.path());
    const UnprivilegedRuns unprivileged;
    // Checks the very file the tools will be refused, so a process that can read it skips instead
    // of failing.
    const std::optional<std::string> why = unprivileged.skipReason([&] { return host_test::openIsRefused(log); });
    if (why) GTEST_SKIP() << *why;

    // Describes a device whose storage controller is listed but cannot be opened. Its runs supply
    // the expected exit codes, errors and verdicts, which therefore need not be written out for
    // each command.
    const tooltest::TempDir reference;
    reference.write("unopenable.json",
                    R"({"registry": [{"id": "storage", "class": "ZorvaEmbeddedNVMeController",
                                      "properties": {"Serial Number": "S4EWNX0R123456"}}]})");
    const auto referenceRun = [&](const std::string& tool, const std::vector<std::string>& args) {
        std::vector<std::string> all{
            "--device", reference.file("unopenable.json"), "--state", reference.path(), "--format", "typed"};
        all.insert(all.end(), args.begin(), args.end());
        return tooltest::runTool(tool, all);
    };

    // The path occurs twice, as the file that failed and as the thing to grant access to.
    const std::string line = "host error: " + log +
                             ": no permission to read the NVMe health log (Permission denied); run as root, or "
                             "grant this user access to " +
                             log;
    struct Case {
        std::string tool;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {DIAG_TOOL_NANDINFO, {"health"}},
        {DIAG_TOOL_NANDINFO, {"health", "--audience", "lab"}},
        {DIAG_TOOL_NANDINFO, {"info"}},
        {DIAG_TOOL_NANDINFO, {"dump-log"}},
        {DIAG_TOOL_NANDINFO, {"report", "--html", unprivileged.state() + "/report.html"}},
        {DIAG_TOOL_DIAGREPORT, {"Storage"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const tooltest::ToolRun run = unprivileged.run(c.tool, tree.root(), c.args);
        // Compares the whole of standard error, so a repeated or additional line fails as well.
        EXPECT_EQ(tooltest::lines(run.err), std::vector<std::string>{line});
        std::vector<std::string> referenceArgs = c.args;
        // The report command writes a file, and its last argument is the path. The reference run
        // gets a path of its own so that it does not write over the other's output.
        if (c.args.front() == "report") referenceArgs.back() = reference.file("report.html");
        const tooltest::ToolRun expected = referenceRun(c.tool, referenceArgs);
        EXPECT_EQ(run.exitCode, expected.exitCode) << run.err;
        const diag::Result<pv::Value> doc = pv::fromJson(run.out);
        const diag::Result<pv::Value> expectedDoc = pv::fromJson(expected.out);
        ASSERT_TRUE(doc.ok() && expectedDoc.ok()) << run.out << expected.out;
        EXPECT_EQ(doc.value().get("error"), expectedDoc.value().get("error"));
        EXPECT_EQ(doc.value().get("verdict"), expectedDoc.value().get("verdict"));
        // The two tools keep health in different places: diagreport inside the storage attributes,
        // nandinfo as the result itself.
        const pv::Value health = c.tool == DIAG_TOOL_DIAGREPORT
                                     ? doc.value().get("reports").at(0).get("attributes").get("nandInfo")
                                     : doc.value().get("result");
        EXPECT_FALSE(health.contains("com.zorva.NANDInfo.Health.MaxPercentageNANDUsed"));
    }

    // The storage library's own line is folded into the host's, not lost.
    const tooltest::ToolRun verbose = unprivileged.run(DIAG_TOOL_NANDINFO, tree.root(), {"-v", "info"});
    // Searched for and not compared, since verbose output may hold further lines.
    EXPECT_NE(verbose.err.find(line), std::string::npos);
    EXPECT_NE(verbose.err.find("Could not get connection to service"), std::string::npos);
}

// A capture that cannot be written whole keeps nothing, and one line names the
// file: a folder this user may not write to (run as "nobody"), and a file
// larger than the file-size limit (the stand-in for a full disk).
TEST_F(HostMachine, CaptureHostThatCannotBeWrittenKeepsNothing) {
    host_test::writePc(tree);
    std::string mounts;
    while (mounts.size() < 4000) mounts += "tmpfs /run/user/" + std::to_string(mounts.size()) + " tmpfs rw 0 0\n";
    // The filler stops at 4000 to 4033 bytes, and this first line adds 38, so the file has at most
    // 4071. That is over the 2048-byte write limit set below, yet under the 4096 bytes beyond
    // which a tree read is refused.
    tree.file("/proc/mounts", "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n" + mounts);
    host_test::openToOthers(dir.path());
    const tooltest::TempDir out;
    host_test::openToOthers(out.path());

    // Read-only for this user: nothing can be made in it.
    const std::string readOnly = out.file("read-only");
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    const UnprivilegedRuns unprivileged;
    const std::optional<std::string> why =
        unprivileged.skipReason([&] { return ::faccessat(AT_FDCWD, readOnly.c_str(), W_OK, AT_EACCESS) != 0; });
    // No skip at this point, because the second half needs no unprivileged user; the reason is
    // kept and reported at the end.
    if (!why) {
        const tooltest::ToolRun r = unprivileged.run(DIAG_TOOL_NANDINFO, tree.root(), {"capture-host", readOnly});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        const auto errors = tooltest::lines(r.err);
        ASSERT_EQ(errors.size(), 1u) << r.err;
        // The line has to name a file inside the folder, not just the folder, hence the slash in
        // the prefix.
        EXPECT_EQ(errors[0].rfind("host error: " + readOnly + "/", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("Permission denied; nothing of the capture was kept"), std::string::npos) << errors[0];
        EXPECT_TRUE(std::filesystem::is_empty(readOnly));
    }

    // Full: the long mount table is over the limit, the files before it are not.
    const std::string prlimit = "/usr/bin/prlimit";
    // Skips only after the read-only half has run, so its checks count even without prlimit.
    if (::access(prlimit.c_str(), X_OK) != 0) GTEST_SKIP() << "no prlimit (util-linux) to limit the file size";
    const tooltest::TempDir state;
    const std::string full = out.file("full/capture");
    // prlimit sets the limit and then runs the tool under it. Writing past the limit raises
    // SIGXFSZ, which by default ends the process, so the tool has to survive that signal to see
    // the write error and exit with 1.
    const tooltest::ToolRun r = tooltest::runTool(prlimit, {"--fsize=2048", DIAG_TOOL_NANDINFO, "--state", state.path(),
                                                            "--root", tree.root(), "capture-host", full});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(tooltest::lines(r.err),
              std::vector<std::string>{"host error: " + full +
                                       "/proc/mounts: cannot write: File too large; nothing of the capture was kept"});
    // The files written before the mount table must be gone too, along with the capture folder
    // itself.
    EXPECT_FALSE(std::filesystem::exists(full));
    if (why) GTEST_SKIP() << "the read-only folder was not tried: " << *why;
}

// Two misuses of the root option give exit code 2: using it without the host device, where the
// message must name the missing option, and pointing it at a directory that does not exist.
TEST(HostOptions, RootNeedsTheHostDevice) {
    const tooltest::TempDir state;
    tooltest::ToolRun r =
        tooltest::runTool(DIAG_TOOL_DIAGREPORT, {"--state", state.path(), "--root", state.path(), "System"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--device host"), std::string::npos);
    r = tooltest::runTool(DIAG_TOOL_DIAGREPORT,
                          {"--state", state.path(), "--device", "host", "--root", "/no/such/dir", "System"});
    EXPECT_EQ(r.exitCode, 2);
}

// Passes the root through the variable and leaves --root out, so the player's host name in the
// answer proves that the variable was used. This is the variable runOn names in its last list.
TEST(HostOptions, RootFromTheEnvironment) {
    const tooltest::TempDir dir;
    const host_test::FixtureTree tree(dir.path());
    host_test::writeMediaPlayer(tree);
    const tooltest::TempDir state;
    const tooltest::ToolRun r = tooltest::runTool(
        DIAG_TOOL_DIAGREPORT, {"--state", state.path(), "--device", "host", "--format", "json", "System"},
        {"DIAGREPORTER_HOST_ROOT=" + dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const diag::Result<pv::Value> doc = pv::fromJson(r.out);
    ASSERT_TRUE(doc.ok());
    // One component was requested, so its report is the first.
    EXPECT_EQ(doc.value().get("reports").at(0).get("attributes").get("deviceName"), pv::String("livingroom"));
}

// Whatever this machine has: both tools finish with a result, as JSON.
TEST(HostMachineItself, ReportsAndHealthRunOnTheBuildMachine) {
    for (const auto& [tool, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {DIAG_TOOL_DIAGREPORT, {"--all"}}, {DIAG_TOOL_NANDINFO, {"health"}}}) {
        const ToolResult run = runOn(tool, "", args);
        // health's status is its verdict (3 worn, 4 failing, 5 unknown); never bad usage.
        EXPECT_TRUE(run.exitCode >= 0 && run.exitCode <= 5 && run.exitCode != 2) << tool << " exited " << run.exitCode;
        EXPECT_EQ(run.doc.get("format_version").asI64(), 1);
        // A sanitizer can print its finding and let the program finish normally, so a good exit
        // code is not enough and the log is searched for its wording.
        for (const std::string& line : run.log) {
            EXPECT_EQ(line.find("runtime error"), std::string::npos) << line;
            EXPECT_EQ(line.find("Sanitizer"), std::string::npos) << line;
        }
    }
}

}  // namespace
