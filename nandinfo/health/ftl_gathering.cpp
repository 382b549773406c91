#include "nandinfo/health/ftl_gathering.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/dictionary_helpers.hpp"
#include "nandinfo/controller/controller_connection.hpp"
#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/health/cache_delete.hpp"
#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/vm_freezer.hpp"
#include "nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/parsers/parser_context.hpp"
#include "platform/platform.hpp"

namespace nandinfo {
namespace {

constexpr const char* kNoFTLMemoryMessage = "gatherASPFTLData: Could not allocate memory for pcxt.ftlData";

// What one fetch gives: the dictionary made through the exporter row's own
// parser, or the buffer for the library's decoder, checked (its count and its
// messages) but not decoded yet; neither on a failure, whose message is
// recorded.
struct FetchedFTL {
    pv::Value dictionary;
    TunnelData buffer;
};

// Fetching costs two driver calls, so the first success is kept in the
// library state.
FetchedFTL fetchFTL() {
    diag::Result<ControllerConnection> opened = ControllerConnection::findAndOpen();
    if (!opened) {
        SetAPIErrorMessage("gatherASPFTLData: Could not get nand_exporter_t");
        return {};
    }
    const ControllerConnection& controller = *opened;
    const nand_exporter_t& row = *controller.row();
    // Emptied through the row's release operation on every way out (also
    // when none was made), before the controller is given back.
    std::unique_ptr<GenericParserContext> context;
    struct ReleaseContext {
        const nand_exporter_t& row;
        std::unique_ptr<GenericParserContext>& context;
        ~ReleaseContext() {
            if (row.releaseGenericContext != nullptr) row.releaseGenericContext(context.get());
        }
    } const releaseContext{row, context};
    if (!controller.isOpen()) {
        SetAPIErrorMessage("gatherASPFTLData: No io_connection exist");
        return {};
    }

    const SelectorPair* pair = row.getStatsSelectors != nullptr ? row.getStatsSelectors() : nullptr;
    TunnelRequest request{};
    diag::Result<TunnelData> fetched = controller.tunnel(pair, request);
    if (!fetched) return {};

    // The driver's size never exceeds the block it filled; anything past 4 GiB
    // would not fit the parser's 32-bit count and is cut there.
    const auto parseSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(fetched->size, UINT32_MAX));
    if (row.parseFTL == &ASPFTLParseBufferToCxt) {
        // The row's parser is the library's own, whose decoder goes straight
        // into the dictionary and gives what the context would. What it
        // would count and say is known now; the dictionary is made when a
        // caller asks for it (see ftlDictionary).
        if (detail::checkFTLBuffer(fetched->buffer.get(), parseSize) == 0) {
            SetAPIErrorMessage("gatherASPFTLData: parseFTL failed");
            return {};
        }
        fetched->size = parseSize;
        return {{}, std::move(*fetched)};
    }
    try {
        context = std::make_unique<GenericParserContext>();  // zero-filled
    } catch (const std::bad_alloc&) {
        SetAPIErrorMessage("%s", kNoFTLMemoryMessage);
        return {};
    }
    std::uint32_t count = 0;
    if (row.parseFTL == nullptr || (count = row.parseFTL(context.get(), fetched->buffer.get(), parseSize)) == 0) {
        SetAPIErrorMessage("gatherASPFTLData: parseFTL failed");
        return {};
    }
    return {CreateDictFromCxt(context.get(), {}, count), {}};
}

// True when the state holds the FTL dictionary or its buffer, fetching them
// first if it holds neither. The caller holds the state's FTL lock.
bool ensureFTLFetched(LibraryState& state) {
    if (state.ftlDictionary || state.ftlBuffer.buffer) return true;
    FetchedFTL fetched = fetchFTL();  // a failure leaves both empty for the next call
    state.ftlDictionary = std::move(fetched.dictionary);
    state.ftlBuffer = std::move(fetched.buffer);
    return state.ftlDictionary || state.ftlBuffer.buffer;
}

// The kept buffer's size as the decoder takes it (fetchFTL cut it to 32 bits).
std::uint32_t keptFTLSize(const LibraryState& state) { return static_cast<std::uint32_t>(state.ftlBuffer.size); }

// The FTL counters are read at the widths the controller keeps them in.
bool readI32(const pv::Value& ftl, std::string_view key, std::int32_t& out) {
    const pv::Value v = ftl.get(key);
    if (!v.isNumber()) return false;
    out = v.asI32();
    return true;
}

std::int32_t i32OrZero(const pv::Value& ftl, const std::string& key) {
    std::int32_t v = 0;
    return readI32(ftl, key, v) ? v : 0;
}

std::string indexedKey(std::string_view prefix, std::int64_t index) {
    return std::string(prefix) + std::to_string(index);
}

// A byte count of the "DiskUsage" answer in MiB, rounded down; -1 when absent.
std::int64_t diskUsageMiB(const pv::Value& usage, std::string_view key) {
    const pv::Value v = usage.get(key);
    if (!v.isNumber()) return -1;
    return v.asI64() >> 20;
}

void addDeviceFields(pv::Value& out) {
    const pv::Value usage = platform::answers().copyAnswer("DiskUsage");
    const std::int64_t capacityMiB = diskUsageMiB(usage, "totalDiskCapacity");
    const std::int64_t availableMiB = diskUsageMiB(usage, "totalDataAvailable");

    out.set(kESR_DQ_Capacity_GB,
            pv::U32(static_cast<std::uint32_t>(GetUserCapacityInGB(static_cast<std::uint32_t>(capacityMiB)))));
    if (availableMiB >= 1) {
        // Without a capacity there is no share to give: a missing one (-1)
        // would otherwise turn into negative basis points.
        const std::int64_t basisPoints = capacityMiB > 0 ? availableMiB * 10000 / capacityMiB : 0;
        out.set(kESR_DQ_Diskfullness_BP, pv::I64(basisPoints));
    }

    const pv::Value demo = platform::preferences().copyValue("StoreDemoMode", "com.zorva.demo-settings");
    out.set(kESR_storeDemoMode, pv::I32(demo.isBool() && demo.asBool() ? 1 : 0));
}

constexpr std::uint32_t kSecondsAt2000 = 946684800;  // 2000-01-01 00:00:00 UTC
constexpr std::uint32_t kSecondsPerWeek = 604800;

void addFormatWeeks(const pv::Value& ftl, pv::Value& out) {
    const pv::Value v = ftl.get("utilFormatTime");
    if (!v.isNumber()) return;
    const std::uint32_t t = v.asU32();
    const std::uint64_t weeks = t <= kSecondsAt2000 ? 0 : (t - kSecondsAt2000) / kSecondsPerWeek;
    out.set(kESR_formatWeeksSince2000, pv::U64(weeks));
}

constexpr int kBootBlockRefreshIndices = 8;

void addRefreshMax(const pv::Value& ftl, pv::Value& out) {
    std::uint64_t largest = 0;
    for (int i = 0; i < kBootBlockRefreshIndices; ++i) {
        const std::int64_t sum = std::int64_t{i32OrZero(ftl, indexedKey("numBootBlockRefreshSuccess_", i))} +
                                 i32OrZero(ftl, indexedKey("numBootBlockRefreshFail_", i));
        largest = std::max(largest, static_cast<std::uint64_t>(sum));
    }
    out.set(kESR_numBootBlockRefreshes_max, pv::U64(largest));
}

// Eight MSPs, each with one main and three backup boot blocks; the stride
// between MSPs' block indices comes from the controller.
constexpr int kMSPCount = 8;
constexpr int kBackupBootBlocks = 3;

struct BootBlockRun {
    std::string_view prefix;
    std::string_view mainKey;
    std::string_view backupKey;
};

constexpr BootBlockRun kBootBlockRuns[] = {
    {"mspBootBlockReadFail_", kESR_mspBootBlockReadFails_main, kESR_mspBootBlockReadFails_backup},
    {"mspBootBlockProgFail_", kESR_mspBootBlockProgFails_main, kESR_mspBootBlockProgFails_backup},
    {"mspBootBlockEraseFail_", kESR_mspBootBlockEraseFails_main, kESR_mspBootBlockEraseFails_backup},
};

void addBootBlockFailures(const pv::Value& ftl, pv::Value& out) {
    std::int32_t stride = 0;
    if (!readI32(ftl, "mspBootBlockCountPerMsp", stride)) return;
    for (const BootBlockRun& run : kBootBlockRuns) {
        std::int64_t mainTotal = 0;
        std::int64_t backupTotal = 0;
        for (std::int64_t m = 0; m < kMSPCount; ++m) {
            const std::int64_t first = m * stride;
            mainTotal += i32OrZero(ftl, indexedKey(run.prefix, first));
            for (std::int64_t j = 1; j <= kBackupBootBlocks; ++j) {
                backupTotal += i32OrZero(ftl, indexedKey(run.prefix, first + j));
            }
        }
        out.set(run.mainKey, pv::NumberOfType(pv::NumberType::u64, mainTotal));
        out.set(run.backupKey, pv::NumberOfType(pv::NumberType::u64, backupTotal));
    }
}

void addFTLFields(const pv::Value& ftl, pv::Value& out) {
    std::int32_t userStart = 0;
    std::int32_t intermediateStart = 0;
    if (readI32(ftl, "userPartitionStart", userStart) &&
        readI32(ftl, "intermediatePartitionStart", intermediateStart)) {
        const std::int64_t difference = std::int64_t{userStart} - intermediateStart;
        out.set(kESR_intermediatePartitionSize, pv::NumberOfType(pv::NumberType::u64, difference));
    }
    addFormatWeeks(ftl, out);
    for (const auto& [from, to] :
         {std::pair{"averageSLCPECycles", kESR_averageSLCPECycles},
          std::pair{"averageTLCPECycles", kESR_averageTLCPECycles}, std::pair{"hostWrites", kESR_hostWrites}}) {
        if (pv::Value v = ftl.get(from)) out.set(to, v);
    }
    addRefreshMax(ftl, out);
    addBootBlockFailures(ftl, out);
}

}  // namespace

pv::Value gatherASPFTLData() {
    const std::shared_ptr<LibraryState> state = libraryState();
    std::lock_guard lock(state->ftlMutex);
    if (!ensureFTLFetched(*state)) return {};
    if (!state->ftlDictionary) {
        std::uint32_t count = 0;
        pv::Value dict;
        try {
            dict = detail::decodeCheckedFTLBuffer(state->ftlBuffer.buffer.get(), keptFTLSize(*state), count);
        } catch (const std::bad_alloc&) {
            SetAPIErrorMessage("%s", kNoFTLMemoryMessage);
            return {};  // the buffer stays for the next call
        }
        state->ftlDictionary = std::move(dict);
        state->ftlBuffer = {};
    }
    return state->ftlDictionary;
}

pv::Value gatherASPFTLCounters(std::span<const std::string_view> names) {
    const std::shared_ptr<LibraryState> state = libraryState();
    std::lock_guard lock(state->ftlMutex);
    if (!ensureFTLFetched(*state)) return {};
    try {
        if (!state->ftlBuffer.buffer) {
            pv::Value out = pv::Dictionary();
            for (const std::string_view name : names) {
                if (pv::Value v = state->ftlDictionary.get(name)) out.set(name, std::move(v));
            }
            return out;
        }
        return detail::readFTLCounters(state->ftlBuffer.buffer.get(), keptFTLSize(*state), names);
    } catch (const std::bad_alloc&) {
        SetAPIErrorMessage("%s", kNoFTLMemoryMessage);
        return {};
    }
}

pv::Value gatherASPFTLOtherData(const pv::Value& ftlDict) {
    pv::Value out = pv::Dictionary();
    applyToEveryEntry(getCacheDeleteInfo(), CopyDictionary, out);
    applyToEveryEntry(gatherVMFreezerData(), CopyDictionary, out);
    addDeviceFields(out);
    if (!ftlDict.isDictionary()) {
        SetAPIErrorMessage("%s", kNoFTLDictionaryMessage);
        return out;
    }
    addFTLFields(ftlDict, out);
    return out;
}

pv::Value gatherASPOtherData() {
    pv::Value out = pv::Dictionary();
    const pv::Value ftl = gatherASPFTLData();
    if (!ftl) {
        SetAPIErrorMessage("gatherASPOtherData: Unable to get FTL counters");
        return out;
    }
    const pv::Value derived = gatherASPFTLOtherData(ftl);
    for (std::string_view key : {kESR_formatWeeksSince2000, kESR_DQ_Capacity_GB, kESR_averageSLCPECycles,
                                 kESR_averageTLCPECycles, kESR_hostWrites, kESR_DQ_Diskfullness_BP}) {
        if (pv::Value v = derived.get(key)) out.set(key, v);
    }
    return out;
}

std::int32_t GetUserCapacityInGB(std::uint32_t capacityMiB) {
    // The 1.5 TB size class is the one capacity that is no power of two.
    constexpr std::uint32_t kClass1536First = 0x150000;
    constexpr std::uint32_t kClass1536End = 0x150000 + 385 * 1024;
    if (capacityMiB >= kClass1536First && capacityMiB < kClass1536End) return 1536;
    // 0 and anything from 2^31 up (a missing capacity reads as all bits set).
    if (capacityMiB == 0 || capacityMiB >= 0x80000000u) return 0;
    const int highestBit = std::bit_width(capacityMiB);  // 1-based position
    return static_cast<std::int32_t>((std::uint64_t{1} << highestBit) / 1024);
}

}  // namespace nandinfo
