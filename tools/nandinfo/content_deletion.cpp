// nandinfo content-deletion: whether the controller recommends deleting
// content. "false" is an answer, not a failure: the library gives it for every
// controller without the query as well.
#include "nandinfo/health/legacy_info.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runContentDeletion(const CommandArgs&, Session&) {
    CommandResult out;
    out.result = nandinfo::NandRecommendsContentDeletion();
    return out;
}

}  // namespace tools
