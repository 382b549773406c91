// nandinfo health [--audience service|lab|ota]: the storage health summary as
// the storage reporter (service), the lab or the software update sees it.
#include <string>

#include "nandinfo/health/health_summary.hpp"
#include "tools/common/health_verdict.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runHealth(const CommandArgs& args, Session&) {
    const std::string audience = args.text("--audience");
    CommandResult out;
    if (audience == "lab")
        out.result = nandinfo::CopyInternalLabNANDInfo();
    else if (audience == "ota")
        out.result = nandinfo::CopyOTANANDInfo();
    else
        out.result = nandinfo::CopyDravonNANDInfo();
    // A summary without figures still answers; the library's first error
    // goes with it. Only no summary at all is a failure.
    out.success = !out.result.isNone();
    // The exit status says the verdict, as drive-health tools do.
    out.health = healthFigures(out.result);
    out.verdictDecidesExit = true;
    return out;
}

std::string healthHeadline(const pv::Value& result) { return healthVerdictLine(result); }

}  // namespace tools
