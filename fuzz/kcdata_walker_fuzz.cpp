// The kernel stack snapshot walker, on a snapshot and a thread name from the
// input, and the VM-freezer gathering that reads the same snapshot through the
// platform's snapshot service.
//
// Input: a mode byte (0: no name, 1: "VM_swapout", otherwise a name of up to
// 255 bytes follows with its length byte), then the snapshot.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/fuzz_input.hpp"
#include "nandinfo/health/vm_freezer.hpp"
#include "platform/platform.hpp"
#include "platform/stack_snapshot.hpp"

namespace {

const std::uint8_t* bytesOf(const void* p) { return static_cast<const std::uint8_t*>(p); }

class InputSnapshotConfig final : public platform::StackSnapshotConfig {
public:
    explicit InputSnapshotConfig(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    platform::Status setFlags(std::uint64_t) override { return platform::kSuccess; }
    platform::Status capture() override { return platform::kSuccess; }
    std::span<const std::uint8_t> buffer() const override { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
};

class InputSnapshot final : public platform::StackSnapshot {
public:
    std::span<const std::uint8_t> bytes;
    std::unique_ptr<platform::StackSnapshotConfig> createConfig() override {
        return std::make_unique<InputSnapshotConfig>(bytes);
    }
};

std::shared_ptr<InputSnapshot> installSnapshotService() {
    static const std::shared_ptr<InputSnapshot> service = [] {
        auto snapshot = std::make_shared<InputSnapshot>();
        auto p = std::make_shared<platform::Platform>();
        p->stackSnapshot = snapshot;
        platform::setCurrent(p);
        return snapshot;
    }();
    return service;
}

// A statistics pointer handed back is the payload of an I/O statistics item
// lying wholly inside the snapshot.
void checkStats(const fuzz::ExactBytes& snapshot, const void* stats) {
    if (stats == nullptr) return;
    const std::uint8_t* payload = bytesOf(stats);
    FUZZ_CHECK(payload >= snapshot.data() + nandinfo::kKCDataItemHeaderSize && payload <= snapshot.end());
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::memcpy(&type, payload - nandinfo::kKCDataItemHeaderSize, 4);
    std::memcpy(&size, payload - nandinfo::kKCDataItemHeaderSize + 4, 4);
    FUZZ_CHECK(type == nandinfo::kIOStatsItem);
    FUZZ_CHECK(size <= static_cast<std::size_t>(snapshot.end() - payload));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.u8();
    const std::string name = mode == 0 ? std::string() : mode == 1 ? std::string("VM_swapout") : input.text8();
    const char* namePointer = mode == 0 ? nullptr : name.c_str();
    const fuzz::ExactBytes snapshot(input.rest());

    const void* untouched = &mode;
    const void* stats = untouched;
    nandinfo::KCDataPosition position{};
    const std::int32_t found = nandinfo::getIOStatsWithThreadnameFromKCDataHelper(snapshot.data(), snapshot.end(),
                                                                                  namePointer, &stats, &position);
    FUZZ_CHECK(found == 0 || found == 1);
    FUZZ_CHECK(position.end == snapshot.end());
    FUZZ_CHECK(bytesOf(position.item) >= snapshot.data() && bytesOf(position.item) <= snapshot.end());
    if (found == 0) {
        FUZZ_CHECK(stats == untouched);
    } else {
        checkStats(snapshot, stats);
    }
    const void* plainStats = untouched;
    FUZZ_CHECK(nandinfo::getIOStatsWithThreadnameFromKCData(snapshot.data(), snapshot.end(), namePointer,
                                                            &plainStats) == found);
    FUZZ_CHECK(plainStats == stats);

    // The gathering finds the swap-out thread exactly when the walker does and
    // reports the statistics' bytes written, 0 when they are missing or short.
    const void* swapStats = nullptr;
    const bool swapOut =
        nandinfo::getIOStatsWithThreadnameFromKCData(snapshot.data(), snapshot.end(), "VM_swapout", &swapStats) == 1;
    installSnapshotService()->bytes = snapshot.span();
    const pv::Value freezer = nandinfo::gatherVMFreezerData();
    FUZZ_CHECK(freezer.isDictionary());
    FUZZ_CHECK(freezer.count() == (swapOut ? 2u : 0u));
    if (swapOut) {
        std::uint64_t expected = 0;
        if (swapStats != nullptr) {
            std::uint32_t statsSize = 0;
            std::memcpy(&statsSize, bytesOf(swapStats) - nandinfo::kKCDataItemHeaderSize + 4, 4);
            if (statsSize >= nandinfo::kKCDataIOStatsBytesWrittenOffset + 8)
                std::memcpy(&expected, bytesOf(swapStats) + nandinfo::kKCDataIOStatsBytesWrittenOffset, 8);
        }
        FUZZ_CHECK(freezer.get("ESR_VMFreezer_bytesWritten").asU64() == expected);
        FUZZ_CHECK(freezer.get("com.zorva.NANDInfo.VMFreezer.NumPhysicalWrites").asU64() == expected);
    }
    installSnapshotService()->bytes = {};
    return 0;
}
