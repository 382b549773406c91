// nandinfo info: the legacy NAND info dictionary. The error dictionary is
// still printed, so that scripts see the library's own answer, but the
// command then reports failure.
#include "nandinfo/health/legacy_info.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runInfo(const CommandArgs&, Session&) {
    CommandResult out;
    out.result = nandinfo::CopyNANDInfo();
    out.success = !out.result.contains(nandinfo::kNANDInfoErrorKey);
    return out;
}

}  // namespace tools
