// nandinfo dump-log [--flag]: one structured storage log dump. The result is
// the library's boolean answer; false is a failed dump and exits 1.
#include "nandinfo/logs/structured_log.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runDumpLog(const CommandArgs& args, Session& session) {
    CommandResult out;
    const std::uint64_t faultsBefore = session.log.faults();
    out.result = nandinfo::DumpStorageStructuredLog(pv::Bool(args.flag("--flag")));
    out.success = out.result.asBool();
    // What the library said went wrong (a list it could not fetch or parse, a
    // retrieval the controller does not support), one warning each.
    for (const std::string& fault : session.log.faultsSince(faultsBefore)) session.warnings.add("dump-log: " + fault);
    return out;
}

}  // namespace tools
