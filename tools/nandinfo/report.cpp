// nandinfo report --html FILE: the device's identity, its health verdict and
// figures, every FTL histogram as a chart, the counters per MSP and the raw
// dictionaries, as one HTML page that needs nothing else to be read.
#include <string>
#include <utility>

#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/health_summary.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "platform/platform.hpp"
#include "platform/safe_files.hpp"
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

// The page goes to a hidden file beside the target and is renamed over it,
// so a failed run never leaves half a page where a complete one was. Only a
// regular file or a missing name is replaced: a link, folder, named pipe,
// device or socket is refused, naming what it is. The target is looked at
// before the device is asked anything, so a path that cannot be written is
// refused at once. "-" is standard output.
class PageFile {
public:
    explicit PageFile(std::string path) : path_(std::move(path)) {
        if (toStandardOutput()) return;
        problem_ = cannotWrite(platform::files::checkReplaceable(path_));
    }

    bool toStandardOutput() const noexcept { return path_ == "-"; }
    // Success until something failed; then its message is one line naming
    // the path and why.
    const diag::Status& problem() const noexcept { return problem_; }

    void commit(const std::string& content) {
        if (!problem_ || toStandardOutput()) return;
        problem_ = cannotWrite(platform::files::replaceFile(path_, content));
    }

private:
    diag::Status cannotWrite(const diag::Status& why) const {
        if (why) return why;
        return diag::Status::described(why.reason(), path_, "cannot be written: " + why.message());
    }

    std::string path_;
    diag::Status problem_;
};

}  // namespace

CommandResult runReport(const CommandArgs& args, Session& session) {
    const std::string path = args.text("--html");
    PageFile file(path);
    CommandResult out;
    if (!file.problem()) {
        out.usage = badUsage("report", file.problem());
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

    std::string page = renderHtmlReport(report);
    file.commit(page);
    if (!file.problem()) {
        out.usage = badUsage("report", file.problem());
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
    // The page is the output when it goes to standard output.
    if (file.toStandardOutput()) out.output = std::move(page);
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
