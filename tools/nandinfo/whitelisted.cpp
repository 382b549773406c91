// nandinfo whitelisted ftl|msp|stats [--round]: the whitelisted counters as
// the analytics reporting sees them, or rounded to their significant digits.
#include <string>

#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/whitelisted.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runWhitelisted(const CommandArgs& args, Session&) {
    const std::string kind = args.text("KIND");
    const std::int32_t round = args.flag("--round") ? 1 : 0;
    CommandResult out;
    if (kind == "ftl")
        out.result = nandinfo::CopyWhitelistedNANDFTLInfo(round);
    else if (kind == "msp")
        out.result = nandinfo::CopyWhitelistedNANDMSPInfo(round);
    else
        out.result = nandinfo::CopyWhitelistedStorageStats(round);
    // The queries always answer with a dictionary; one that holds nothing but
    // the error message means no counters could be read.
    const bool onlyMessage = out.result.count() == 1 && out.result.contains(nandinfo::kESR_APIErrorMessage);
    out.success = out.result.count() > 0 && !onlyMessage;
    return out;
}

}  // namespace tools
