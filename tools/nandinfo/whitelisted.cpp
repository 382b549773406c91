// nandinfo whitelisted ftl|msp|stats [--round]: the whitelisted counters as
// the analytics reporting sees them, or rounded to their significant digits.
#include <string>

#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/msp_gathering.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

bool warnOnMSPWalk(const pv::Value& msps, Session& session, std::string_view command) {
    // The walk stops at the first MSP whose buffer it cannot fetch or parse.
    const diag::Status stop = nandinfo::lastMSPWalkStop();
    if (stop) return false;
    const std::string error = stop.message();
    std::size_t read = 0;
    for (const auto& entry : msps.entries()) read += entry.second.isDictionary() ? 1 : 0;
    session.warnings.add(std::string(command) + ": MSP " + std::to_string(read) + " could not be read (" +
                         std::string(error) + "); only the " + std::to_string(read) + " before it are shown");
    return true;
}

CommandResult runWhitelisted(const CommandArgs& args, Session& session) {
    const std::string kind = args.text("KIND");
    const std::int32_t round = args.flag("--round") ? 1 : 0;
    CommandResult out;
    const std::uint64_t faultsBefore = session.log.faults();
    if (kind == "ftl") {
        out.result = nandinfo::CopyWhitelistedNANDFTLInfo(round);
    } else if (kind == "msp") {
        out.result = nandinfo::CopyWhitelistedNANDMSPInfo(round);
        if (warnOnMSPWalk(out.result, session, "whitelisted msp")) {
            out.success = false;
            return out;
        }
    } else {
        out.result = nandinfo::CopyWhitelistedStorageStats(round);
        // A failed image read leaves its key as 0; say which.
        for (const std::string& fault : session.log.faultsSince(faultsBefore)) {
            session.warnings.add("whitelisted stats: an image counter could not be read, its 0 is no count (" + fault +
                                 ")");
        }
    }
    // The queries always answer with a dictionary; one that holds nothing but
    // the error message means no counters could be read.
    const bool onlyMessage = out.result.count() == 1 && out.result.contains(nandinfo::kESR_APIErrorMessage);
    out.success = out.result.count() > 0 && !onlyMessage;
    return out;
}

}  // namespace tools
