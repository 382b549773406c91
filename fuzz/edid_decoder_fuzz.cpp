// A display's EDID as the host platform reads it from a DRM connector: any
// bytes up to the size the platform reads. The sanitizers report any read
// outside the input; the checks hold the decoder to what it promises.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.hpp"
#include "platform/host/edid.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = host::decodeEdid(std::span<const std::uint8_t>(data, size));
    FUZZ_CHECK(result.ok() == result.status().detail().empty());
    if (result) {
        FUZZ_CHECK(size >= host::kEdidBlockSize && size <= host::kMaxEdidSize);
        FUZZ_CHECK(result->info.manufacturerPNPID.size() == 3);
        FUZZ_CHECK(result->info.extensionBlocks <= size / host::kEdidBlockSize - 1);
        if (result->info.monitorName) FUZZ_CHECK(result->info.monitorName->size() <= 13);
        if (result->info.preferredMode) FUZZ_CHECK(result->info.preferredMode->framePeriod > 0.0);
    }
    return 0;
}
