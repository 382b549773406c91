// nandinfo report --html FILE: the device's identity, its health verdict and
// figures, every FTL histogram as a chart, the counters per MSP and the raw
// dictionaries, as one HTML page that needs nothing else to be read.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/health_summary.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "platform/platform.hpp"
#include "pv/json.hpp"
#include "tools/common/health_verdict.hpp"
#include "tools/common/histogram_runs.hpp"
#include "tools/common/html_report.hpp"
#include "tools/common/text_output.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {
namespace {

std::string answerText(std::string_view key) {
    const pv::Value answer = platform::answers().copyAnswer(key);
    return answer.isNone() ? std::string("unknown") : scalarText(answer);
}

// Written beside the target and renamed over it, so a failed run never leaves
// half a page where a complete one was.
std::string writeWhole(const std::string& path, const std::string& content) {
    const std::string part = path + ".part-" + std::to_string(::getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return path + ": cannot be written: " + std::strerror(errno);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            return path + ": cannot be written: " + std::strerror(errno);
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return path + ": cannot be written: " + ec.message();
    }
    return {};
}

}  // namespace

CommandResult runReport(const CommandArgs& args, Session& session) {
    HtmlReport report;
    report.identity = {
        {"Product type", answerText("ProductType")},
        {"Version", answerText("ProductVersion")},
        {"Serial number", answerText("SerialNumber")},
        {"Device profile", session.device.name.empty() ? std::string("unnamed") : session.device.name},
    };
    report.health = nandinfo::CopyInternalLabNANDInfo();
    const HealthVerdict verdict = judgeHealth(healthFigures(report.health));
    report.verdict = healthVerdictLine(report.health);
    report.verdictLevel = std::string(verdictName(verdict));

    // The whitelisted query merges the derived fields into the cached FTL
    // dictionary, so the cache then holds every counter the page can show.
    const pv::Value whitelisted = nandinfo::CopyWhitelistedNANDFTLInfo(0);
    report.ftl = nandinfo::gatherASPFTLData();
    if (report.ftl.isNone()) report.ftl = whitelisted;
    report.msp = nandinfo::CopyWhitelistedNANDMSPInfo(0);
    report.generated = pv::formatIsoDate(platform::clock().now());
    report.tool = "nandinfo " DIAG_VERSION;

    const std::string path = args.text("--html");
    CommandResult out;
    if (std::string problem = writeWhole(path, renderHtmlReport(report)); !problem.empty()) {
        out.usageProblem = "report: " + problem;
        return out;
    }
    std::size_t msps = 0;
    for (const auto& entry : report.msp.entries()) msps += entry.second.isDictionary() ? 1 : 0;
    out.result = pv::Dictionary({
        {"file", pv::String(path)},
        {"verdict", pv::String(report.verdict)},
        {"histograms", pv::U64(findHistogramRuns(report.ftl).size())},
        {"msps", pv::U64(msps)},
    });
    // The page is written either way; without health figures it cannot say
    // how the flash is doing, and the exit status says so too.
    out.success = verdict != HealthVerdict::unknown;
    return out;
}

}  // namespace tools
