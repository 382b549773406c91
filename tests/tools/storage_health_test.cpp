// The storage report and the health summaries as a user gets them from the
// two tools on the default device, and from a device without a controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pv/json.hpp"
#include "tool_process.hpp"

namespace {

using tooltest::lines;
using tooltest::runTool;
using tooltest::TempDir;
using tooltest::ToolRun;
using Keys = std::vector<std::string>;

const std::string kHealth = "com.zorva.NANDInfo.Health.";

class StorageHealthTool : public ::testing::Test {
protected:
    TempDir state;

    // The typed JSON document of one run, which keeps every number's type.
    pv::Value typed(const char* tool, std::vector<std::string> args, ToolRun* keep = nullptr, int exitCode = 0) {
        args.insert(args.end(), {"--state", state.path(), "--format", "typed"});
        const ToolRun r = runTool(tool, args);
        EXPECT_EQ(r.exitCode, exitCode) << r.err;
        const diag::Result<pv::Value> doc = pv::fromJson(r.out);
        EXPECT_TRUE(doc.ok()) << doc.status().message() << "\n" << r.out;
        if (keep != nullptr) *keep = r;
        return doc.valueOr(pv::Value());
    }
};

TEST_F(StorageHealthTool, DiagreportStorageOnTheDefaultDevice) {
    ToolRun r;
    const pv::Value report = typed(DIAG_TOOL_DIAGREPORT, {"Storage", "-v"}, &r).get("reports").at(0);
    EXPECT_EQ(report.get("reporter"), pv::String("ComponentStorage"));
    EXPECT_EQ(report.get("present"), pv::Bool(true));

    const pv::Value attributes = report.get("attributes");
    EXPECT_EQ(attributes.keys(),
              (Keys{"nandCapacity", "nandAvailable", "nandTotalDiskCapacity", "serialNumber", "nandInfo"}));
    // The root volume and the disk-usage answer of the default device agree.
    EXPECT_EQ(attributes.get("nandCapacity"), pv::String("25769803776"));
    EXPECT_EQ(attributes.get("nandAvailable"), pv::String("21474836480"));
    EXPECT_EQ(attributes.get("nandTotalDiskCapacity"), pv::String("34359738368"));
    // The serial number comes from the embedded NVMe controller entry, the
    // first class the reporter asks for, so no class is missed.
    EXPECT_EQ(attributes.get("serialNumber"), pv::String("C07X2410N0M7K2Q"));
    EXPECT_EQ(r.err.find(" error: "), std::string::npos) << r.err;
    // The exporter search still picks the controller with MSP statistics.
    const std::vector<std::string> err = lines(r.err);
    EXPECT_EQ(std::count(err.begin(), err.end(),
                         "NANDInfo_ixr: findNandExporterNew: Controller found: ZorvaANS3NVMeController"),
              1)
        << r.err;

    const pv::Value nandInfo = attributes.get("nandInfo");
    EXPECT_EQ(nandInfo.keys(),
              (Keys{kHealth + "MaxPercentageNANDUsed", kHealth + "MaxE2EErrors", kHealth + "HostReadErrors",
                    kHealth + "NumGrownBadBlocks", kHealth + "IsNANDRefurbishable", "ESR_APIErrorMessage"}));
    EXPECT_EQ(nandInfo.get(kHealth + "MaxE2EErrors").numberType(), pv::NumberType::i64);
    EXPECT_EQ(nandInfo.get(kHealth + "NumGrownBadBlocks").numberType(), pv::NumberType::u64);
    EXPECT_EQ(nandInfo.get(kHealth + "IsNANDRefurbishable"), pv::I32(1));
    EXPECT_EQ(nandInfo.get("ESR_APIErrorMessage"), pv::String("NA"));

    // The reporter stores the library's service summary unchanged.
    EXPECT_EQ(nandInfo, typed(DIAG_TOOL_NANDINFO, {"health"}).get("result"));
}

TEST_F(StorageHealthTool, AHealthyReportOfEveryComponentWritesNoErrorLine) {
    ToolRun r;
    const pv::Value reports = typed(DIAG_TOOL_DIAGREPORT, {"--all"}, &r).get("reports");
    EXPECT_EQ(reports.count(), 9u);
    EXPECT_EQ(r.err.find(" error: "), std::string::npos) << r.err;
    // --quiet keeps error lines and the library's error stream: nothing here.
    const ToolRun quiet = runTool(DIAG_TOOL_DIAGREPORT, {"--all", "--quiet", "--state", state.path()});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
}

TEST_F(StorageHealthTool, MSPDataComesFromTheControllerTheSearchPicks) {
    const pv::Value msp = typed(DIAG_TOOL_NANDINFO, {"whitelisted", "msp"}).get("result");
    // The default controller answers MSPs 0 to 2; the embedded NVMe entry has no driver.
    EXPECT_EQ(msp.keys(), (Keys{"0", "1", "2", "ESR_APIErrorMessage"})) << pv::toJson(msp);
    EXPECT_EQ(msp.get("ESR_APIErrorMessage"), pv::String("NA"));
}

TEST_F(StorageHealthTool, NandinfoHealthAudiences) {
    struct Case {
        std::vector<std::string> args;
        Keys keys;
    };
    const Keys figures = {kHealth + "MaxPercentageNANDUsed", kHealth + "MaxE2EErrors", kHealth + "HostReadErrors",
                          kHealth + "NumGrownBadBlocks"};
    auto with = [&](Keys more) {
        Keys all = figures;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {{"health"}, with({kHealth + "IsNANDRefurbishable", "ESR_APIErrorMessage"})},
        {{"health", "--audience", "service"}, with({kHealth + "IsNANDRefurbishable", "ESR_APIErrorMessage"})},
        {{"health", "--audience", "lab"},
         with({kHealth + "SpareAvailablePercent", kHealth + "IsNANDRetirable", "ESR_APIErrorMessage"})},
        {{"health", "--audience", "ota"}, figures},
    };
    for (const Case& c : cases) {
        const pv::Value doc = typed(DIAG_TOOL_NANDINFO, c.args);
        EXPECT_EQ(doc.get("result").keys(), c.keys) << c.args.back();
        EXPECT_FALSE(doc.contains("error")) << c.args.back();
    }

    const ToolRun bad = runTool(DIAG_TOOL_NANDINFO, {"health", "--audience", "everyone", "--state", state.path()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.out.empty()) << bad.out;
}

TEST_F(StorageHealthTool, WithoutAControllerTheSummaryCarriesTheFirstError) {
    state.write("bare.json", R"({"name": "no flash controller"})");
    const std::string firstError = "gatherASPFTLData: Could not get nand_exporter_t";

    // No figures: the verdict is unknown, and the exit status says so.
    const pv::Value service = typed(DIAG_TOOL_NANDINFO, {"health", "--device", state.file("bare.json")}, nullptr, 5);
    EXPECT_EQ(service.get("verdict"), pv::String("unknown"));
    EXPECT_EQ(service.get("result"), pv::Dictionary({{kHealth + "IsNANDRefurbishable", pv::I32(1)},
                                                     {"ESR_APIErrorMessage", pv::String(firstError)}}));
    EXPECT_EQ(service.get("error"), pv::String(firstError));

    const pv::Value ota =
        typed(DIAG_TOOL_NANDINFO, {"health", "--audience", "ota", "--device", state.file("bare.json")}, nullptr, 5);
    EXPECT_EQ(ota.get("result"), pv::Dictionary());
    EXPECT_EQ(ota.get("error"), pv::String(firstError));

    const pv::Value report =
        typed(DIAG_TOOL_DIAGREPORT, {"Storage", "--device", state.file("bare.json")}).get("reports").at(0);
    EXPECT_EQ(report.get("attributes").get("nandInfo"), service.get("result"));
}

}  // namespace
