// nandinfo report --html FILE: the device's identity, its health verdict and
// figures, every FTL histogram as a chart, the counters per MSP and the raw
// dictionaries, as one HTML page that needs nothing else to be read.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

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

// The page is written beside the target and renamed over it, so a failed run
// never leaves half a page where a complete one was. The file is opened before
// the device is asked anything, so a path that cannot be written is refused
// at once.
class PageFile {
public:
    explicit PageFile(std::string path)
        : path_(std::move(path)), part_(path_ + ".part-" + std::to_string(::getpid())) {
        out_.open(part_, std::ios::binary | std::ios::trunc);
        if (!out_) problem_ = path_ + ": cannot be written: " + std::strerror(errno);
    }
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    ~PageFile() {
        if (out_.is_open()) out_.close();
        if (!committed_) {
            std::error_code ignored;
            std::filesystem::remove(part_, ignored);
        }
    }

    // "" until something failed; then one line naming the path and why.
    const std::string& problem() const noexcept { return problem_; }

    void commit(const std::string& content) {
        if (!problem_.empty()) return;
        out_.write(content.data(), static_cast<std::streamsize>(content.size()));
        out_.close();
        if (!out_) {
            problem_ = path_ + ": cannot be written: " + std::strerror(errno);
            return;
        }
        std::error_code ec;
        std::filesystem::rename(part_, path_, ec);
        if (ec) {
            problem_ = path_ + ": cannot be written: " + ec.message();
            return;
        }
        committed_ = true;
    }

private:
    std::string path_;
    std::string part_;
    std::ofstream out_;
    std::string problem_;
    bool committed_ = false;
};

}  // namespace

CommandResult runReport(const CommandArgs& args, Session& session) {
    const std::string path = args.text("--html");
    PageFile file(path);
    CommandResult out;
    if (!file.problem().empty()) {
        out.usageProblem = "report: " + file.problem();
        return out;
    }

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
    const bool mspMissed = warnOnMSPWalk(report.msp, session, "report");
    report.generated = pv::formatIsoDate(platform::clock().now());
    report.tool = "nandinfo " DIAG_VERSION;

    file.commit(renderHtmlReport(report));
    if (!file.problem().empty()) {
        out.usageProblem = "report: " + file.problem();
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
    // The page is written either way; the exit status says the verdict, and
    // without health figures (unknown) that the page cannot say how the flash
    // is doing.
    out.health = healthFigures(report.health);
    out.verdictDecidesExit = true;
    // A page without some of the MSPs is not the whole report.
    out.success = !mspMissed;
    return out;
}

}  // namespace tools
