// The validity list handler, wanted or not as the input says (list_input.hpp).
// A list it takes goes to the storage text log as one log for submission of
// type "165"; a list it refuses, or one that is not wanted, writes nothing.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/fuzz_input.hpp"
#include "fuzz/list_input.hpp"
#include "fuzz/recording_crash_reporter.hpp"
#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/logs/list_handlers.hpp"
#include "nandinfo/logs/structured_log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RecordingCrashReporter& reporter = fuzz::installRecordingCrashReporter();
    const fuzz::ListInput input = fuzz::ListInput::read(data, size);
    const fuzz::ExactBytes list(input.list);
    nandinfo::libraryState()->structuredLog.needValidityList = (input.flags & fuzz::kListFlagNeedValidity) != 0;

    const bool logged = nandinfo::handleValidityList(list.span(), input.characteristics, input.className());
    FUZZ_CHECK(reporter.records.empty());
    if (!nandinfo::libraryState()->structuredLog.needValidityList) {
        FUZZ_CHECK(logged && reporter.logs.empty());
    } else if (logged) {
        FUZZ_CHECK(reporter.logs.size() == 1 && reporter.logs[0].type == "165");
        FUZZ_CHECK(reporter.logs[0].text.find("UserWamp") != std::string::npos);
    } else {
        FUZZ_CHECK(reporter.logs.empty());
    }
    return 0;
}
