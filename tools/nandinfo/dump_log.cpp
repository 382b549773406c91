// nandinfo dump-log [--flag]: one structured storage log dump. The result is
// the library's boolean answer; false is a failed dump and exits 1.
#include "nandinfo/logs/structured_log.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runDumpLog(const CommandArgs& args, Session&) {
    CommandResult out;
    out.result = nandinfo::DumpStorageStructuredLog(pv::Bool(args.flag("--flag")));
    out.success = out.result.asBool();
    return out;
}

}  // namespace tools
