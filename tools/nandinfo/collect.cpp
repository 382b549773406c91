// nandinfo collect [--options N]: the periodic collection entry point. Which
// dictionary comes back depends on the day and the options; on an analytics
// day without bit 0 there is none, and the output has no "result".
#include <limits>
#include <string>

#include "nandinfo/analytics/options.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runCollect(const CommandArgs& args, Session&) {
    CommandResult out;
    const std::optional<std::int64_t> options = args.integer("--options");
    if (!options || *options < std::numeric_limits<std::int32_t>::min() ||
        *options > std::numeric_limits<std::int32_t>::max()) {
        out.usage = badUsage("collect: --options must be a 32-bit integer (got \"" + args.text("--options") + "\")");
        return out;
    }
    out.result = nandinfo::CopyNANDInfoWithOptions(static_cast<std::int32_t>(*options));
    // An aggregation day whose legacy statistics could not be read hands back
    // the error dictionary: printed, so scripts see it, but a failure.
    out.success = !out.result.contains(nandinfo::kNANDInfoErrorKey);
    return out;
}

}  // namespace tools
