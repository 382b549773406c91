// nandinfo vm-freezer: the bytes that the kernel's swap-out thread has
// written, from a stack snapshot of the device.
#include "nandinfo/health/vm_freezer.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runVMFreezer(const CommandArgs&, Session&) {
    CommandResult out;
    // An empty dictionary is an answer too: the device took no snapshot or
    // has no swap-out thread.
    out.result = nandinfo::CopyVMFreezerNANDInfo();
    out.success = !out.result.isNone();
    return out;
}

}  // namespace tools
