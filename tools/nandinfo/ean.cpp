// nandinfo ean image-size|update-count CODE: one counter of the firmware image
// service, for the image named by its four-character code.
#include <string>

#include "nandinfo/controller/ean.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {
namespace {

// The code goes into log lines character by character, so only printable
// ASCII makes a code.
bool isFourCharCode(const std::string& code) {
    if (code.size() != 4) return false;
    for (const char c : code) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace

CommandResult runEan(const CommandArgs& args, Session& session) {
    const std::string counter = args.text("COUNTER");
    const std::string code = args.text("CODE");
    CommandResult out;
    if (!isFourCharCode(code)) {
        out.usage =
            badUsage("ean " + counter + ": CODE must be exactly four characters, such as dBIC (got \"" + code + "\")");
        return out;
    }
    const std::uint32_t imageCode = nandinfo::fourCharCode(code);
    // A failed read gives 0, which the service's callers cannot tell from a
    // genuine 0; the system-log line it writes tells the tool, and the user
    // hears of it as a warning instead of reading 0 as a count.
    const std::uint64_t faultsBefore = session.log.faults();
    const std::uint64_t value =
        counter == "image-size" ? nandinfo::GetEANImageSize(imageCode) : nandinfo::GetEANUpdateCount(imageCode);
    out.result = pv::U64(value);
    if (session.log.faults() != faultsBefore) {
        session.warnings.add("ean " + counter + " " + code + ": the read failed, so the 0 is no count (" +
                             session.log.lastFault() + ")");
        out.success = false;
    }
    return out;
}

}  // namespace tools
