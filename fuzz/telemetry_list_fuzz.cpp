// The telemetry list handler, with the controller's characteristics ("chip-id",
// "manufacturer-id", "num-bus") from the input (list_input.hpp). A list it
// accepts gives one structured record per bus; a list it refuses, none.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/fuzz_input.hpp"
#include "fuzz/list_input.hpp"
#include "fuzz/recording_crash_reporter.hpp"
#include "nandinfo/logs/list_handlers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RecordingCrashReporter& reporter = fuzz::installRecordingCrashReporter();
    const fuzz::ListInput input = fuzz::ListInput::read(data, size);
    const fuzz::ExactBytes list(input.list);

    const bool logged = nandinfo::handleTelemetryList(list.span(), input.characteristics, input.className());
    if (logged) {
        const auto buses = static_cast<std::uint32_t>(input.characteristics.get("num-bus").asI32());
        FUZZ_CHECK(reporter.records.size() == buses);
        FUZZ_CHECK(std::uint64_t{buses} * (4096 + 32) <= list.size());
    } else {
        FUZZ_CHECK(reporter.records.empty());
    }
    return 0;
}
