// nandinfo vm-freezer: the bytes that the kernel's swap-out thread has
// written, from a stack snapshot of the device.
#include <memory>

#include "nandinfo/health/vm_freezer.hpp"
#include "platform/platform.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

namespace {

// Whether the device can take a stack snapshot at all, asked the way the
// library asks.
bool snapshotTaken() {
    const std::unique_ptr<platform::StackSnapshotConfig> config = platform::stackSnapshot().createConfig();
    return config && config->setFlags(nandinfo::kStackSnapshotFlagTaggedItems) == platform::kSuccess &&
           config->capture() == platform::kSuccess && !config->buffer().empty();
}

}  // namespace

CommandResult runVMFreezer(const CommandArgs&, Session& session) {
    CommandResult out;
    out.result = nandinfo::CopyVMFreezerNANDInfo();
    out.success = !out.result.isNone();
    // An empty dictionary is an answer too when the snapshot has no swap-out
    // thread; without a snapshot there was nothing to answer from.
    if (out.result.isDictionary() && out.result.count() == 0 && !snapshotTaken()) {
        session.warnings.add("vm-freezer: the device took no stack snapshot, so no swap-out writes could be read");
        out.success = false;
    }
    return out;
}

}  // namespace tools
