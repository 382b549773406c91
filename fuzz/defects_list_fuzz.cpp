// The defects list handler, with the characteristics and the controller class
// from the input (list_input.hpp): one summary record, then one record per
// defect entry that lies wholly inside the list.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/fuzz_input.hpp"
#include "fuzz/list_input.hpp"
#include "fuzz/recording_crash_reporter.hpp"
#include "nandinfo/logs/list_handlers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RecordingCrashReporter& reporter = fuzz::installRecordingCrashReporter();
    const fuzz::ListInput input = fuzz::ListInput::read(data, size);
    const fuzz::ExactBytes list(input.list);

    const bool logged = nandinfo::handleDefectsList(list.span(), input.characteristics, input.className());
    if (list.size() < 12) {
        FUZZ_CHECK(!logged && reporter.records.empty());
        return 0;
    }
    std::uint32_t stated = 0;
    std::memcpy(&stated, list.data() + 8, sizeof stated);
    const std::uint64_t whole = (list.size() - 12) / 32;
    FUZZ_CHECK(!reporter.records.empty() && reporter.records[0].contains("Factory Count"));
    FUZZ_CHECK(reporter.records.size() - 1 == (stated < whole ? stated : whole));
    FUZZ_CHECK(logged == (stated <= whole));
    return 0;
}
