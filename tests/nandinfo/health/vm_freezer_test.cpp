// The walk over a kernel stack snapshot for a thread's I/O statistics, on
// well-formed, truncated and hostile snapshots, and the swap-out thread's
// bytes written that the library reports from it.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "nandinfo/health/esr_keys.hpp"
#include "nandinfo/health/vm_freezer.hpp"
#include "platform/sim/stack_snapshot_encoder.hpp"
#include "platform/wire.hpp"
#include "support/sim_fixture.hpp"

namespace {

using namespace nandinfo;
using Bytes = std::vector<std::uint8_t>;
using platform::wire::loadLE64;

constexpr std::uint32_t kThreadKind = sim::kcdata::kContainerThread;

Bytes namePayload(const std::string& name, std::size_t size) {
    Bytes payload(size, 0);
    std::memcpy(payload.data(), name.data(), std::min(name.size(), size));
    return payload;
}

Bytes statsPayload(std::uint64_t bytesWritten) {
    Bytes payload(64, 0);
    platform::wire::storeLE(payload, 24, bytesWritten, 8);
    return payload;
}

void thread(Bytes& out, std::uint64_t id, const std::string& name, std::optional<std::uint64_t> written) {
    sim::appendKCDataContainerBegin(out, kThreadKind, id);
    sim::appendKCDataItem(out, sim::kcdata::kThreadName, 0, namePayload(name, 16 + name.size() / 8 * 8));
    if (written) sim::appendKCDataItem(out, sim::kcdata::kIOStats, 0, statsPayload(*written));
    sim::appendKCDataContainerEnd(out, kThreadKind, id);
}

void endOfData(Bytes& out) { sim::appendKCDataItem(out, sim::kcdata::kBufferEnd, 0, {}); }

struct Search {
    std::int32_t found;
    const void* stats;
    KCDataPosition position;
};

// Searches a copy of exactly these bytes on the heap, so that a read past
// the end is a read past an allocation.
Search search(const Bytes& bytes, const char* name, std::vector<std::uint8_t>* keep = nullptr) {
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0));
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    const std::uint8_t* begin = copy.get();
    Search s{0, nullptr, {nullptr, nullptr}};
    s.found = getIOStatsWithThreadnameFromKCDataHelper(begin, begin + bytes.size(), name, &s.stats, &s.position);
    if (s.stats != nullptr && keep != nullptr) {
        // Hand back what the statistics pointer designates before the copy goes.
        const auto offset = static_cast<const std::uint8_t*>(s.stats) - begin;
        keep->assign(begin + offset, begin + bytes.size());
    }
    // Positions into the copy are kept as offsets.
    s.position.item = reinterpret_cast<const void*>(static_cast<const std::uint8_t*>(s.position.item) - begin);
    s.position.end = reinterpret_cast<const void*>(static_cast<const std::uint8_t*>(s.position.end) - begin);
    return s;
}

std::uintptr_t offsetOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(KCDataWalk, FindsTheThreadAndItsStatistics) {
    const std::vector<sim::SnapshotThread> threads{
        {"io_flusher", 1}, {"VM_swapout", 0x1234'5678'9ABCull}, {"mem_compactor", 7}};
    const Bytes snapshot = sim::encodeStackSnapshot(threads);
    std::vector<std::uint8_t> stats;
    const Search s = search(snapshot, "VM_swapout", &stats);
    ASSERT_EQ(s.found, 1);
    ASSERT_GE(stats.size(), 32u);
    EXPECT_EQ(loadLE64(stats, kKCDataIOStatsBytesWrittenOffset), 0x1234'5678'9ABCull);

    // The other threads' names do not match, a prefix of a name does not either.
    EXPECT_EQ(search(snapshot, "VM_swap").found, 0);
    EXPECT_EQ(search(snapshot, "VM_swapout2").found, 0);
    EXPECT_EQ(search(snapshot, nullptr).found, 0);
}

TEST(KCDataWalk, AThreadWithoutStatisticsIsFoundWithNone) {
    const Bytes snapshot = sim::encodeStackSnapshot(std::vector<sim::SnapshotThread>{{"VM_swapout", {}}});
    const Search s = search(snapshot, "VM_swapout");
    EXPECT_EQ(s.found, 1);
    EXPECT_EQ(s.stats, nullptr);
}

TEST(KCDataWalk, DescendsIntoNestedContainersAndSkipsForeignEnds) {
    Bytes out;
    sim::appendKCDataItem(out, 0x901, 0, Bytes(8, 0xAA));  // items before the first container are skipped
    sim::appendKCDataContainerBegin(out, sim::kcdata::kContainerTask, 1);
    sim::appendKCDataContainerBegin(out, 0x999, 2);  // a group of threads
    thread(out, 3, "idle", {});
    // An end item naming another container closes nothing here.
    sim::appendKCDataContainerEnd(out, 0x999, 77);
    sim::appendKCDataItem(out, 34, 2, Bytes(16, 0));  // a padded array, never a container
    thread(out, 4, "VM_swapout", 99);
    sim::appendKCDataContainerEnd(out, 0x999, 2);
    sim::appendKCDataContainerEnd(out, sim::kcdata::kContainerTask, 1);
    endOfData(out);

    std::vector<std::uint8_t> stats;
    const Search s = search(out, "VM_swapout", &stats);
    ASSERT_EQ(s.found, 1);
    EXPECT_EQ(loadLE64(stats, 24), 99u);

    // A miss walks the whole first container and stops at its end item.
    const Search miss = search(out, "nobody");
    EXPECT_EQ(miss.found, 0);
    EXPECT_EQ(offsetOf(miss.position.item), out.size() - 2 * kKCDataItemHeaderSize - 4);
    EXPECT_EQ(offsetOf(miss.position.end), out.size());
}

TEST(KCDataWalk, OnlyTheFirstTopLevelContainerIsSearched) {
    Bytes out;
    sim::appendKCDataContainerBegin(out, sim::kcdata::kContainerTask, 1);
    thread(out, 2, "sched_worker", 1);
    sim::appendKCDataContainerEnd(out, sim::kcdata::kContainerTask, 1);
    sim::appendKCDataContainerBegin(out, sim::kcdata::kContainerTask, 5);
    thread(out, 6, "VM_swapout", 1);
    sim::appendKCDataContainerEnd(out, sim::kcdata::kContainerTask, 5);
    endOfData(out);
    EXPECT_EQ(search(out, "VM_swapout").found, 0);
    EXPECT_EQ(search(out, "sched_worker").found, 1);
}

TEST(KCDataWalk, ThreadNamesCompareOverAtMostSixtyFourBytes) {
    const std::string first64(64, 'n');
    Bytes out;
    sim::appendKCDataContainerBegin(out, kThreadKind, 1);
    sim::appendKCDataItem(out, sim::kcdata::kThreadName, 0, namePayload(first64 + "-tail-of-a-long-name", 96));
    sim::appendKCDataContainerEnd(out, kThreadKind, 1);
    endOfData(out);
    EXPECT_EQ(search(out, (first64 + "-something-else").c_str()).found, 1);
    EXPECT_EQ(search(out, first64.c_str()).found, 1);
    EXPECT_EQ(search(out, (std::string(63, 'n') + "x").c_str()).found, 0);
}

TEST(KCDataWalk, ANameWithoutTerminatorIsReadNoFurtherThanItsPayload) {
    // Eight bytes, no zero: the compare stops at the payload's end.
    Bytes out;
    sim::appendKCDataContainerBegin(out, kThreadKind, 1);
    sim::appendKCDataItem(out, sim::kcdata::kThreadName, 0, namePayload("VM_swapo", 8));
    sim::appendKCDataContainerEnd(out, kThreadKind, 1);
    endOfData(out);
    EXPECT_EQ(search(out, "VM_swapo").found, 1);
    EXPECT_EQ(search(out, "VM_swapX").found, 0);

    // An empty name item names no thread at all.
    Bytes empty;
    sim::appendKCDataContainerBegin(empty, kThreadKind, 1);
    sim::appendKCDataItem(empty, sim::kcdata::kThreadName, 0, {});
    sim::appendKCDataContainerEnd(empty, kThreadKind, 1);
    endOfData(empty);
    EXPECT_EQ(search(empty, "VM_swapout").found, 0);
}

TEST(KCDataWalk, EveryTruncationIsSafe) {
    const Bytes snapshot = sim::encodeStackSnapshot(
        std::vector<sim::SnapshotThread>{{"io_flusher", 5}, {"VM_swapout", 4242}, {"other", {}}});
    for (std::size_t cut = 0; cut <= snapshot.size(); ++cut) {
        const Bytes part(snapshot.begin(), snapshot.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<std::uint8_t> stats;
        const Search s = search(part, "VM_swapout", &stats);
        EXPECT_LE(offsetOf(s.position.item), cut) << cut;
        // Whatever statistics come back lie wholly inside what was given.
        if (s.found == 1 && !stats.empty()) {
            ASSERT_GE(stats.size(), 64u) << cut;
            EXPECT_EQ(loadLE64(stats, 24), 4242u) << cut;
        }
    }
    EXPECT_EQ(search(snapshot, "VM_swapout").found, 1);
}

TEST(KCDataWalk, HostileSizesEndTheWalk) {
    for (std::uint32_t size : {0xFFFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 64u}) {
        SCOPED_TRACE(size);
        Bytes out;
        sim::appendKCDataContainerBegin(out, kThreadKind, 1);
        const std::size_t at = out.size();
        sim::appendKCDataItem(out, sim::kcdata::kThreadName, 0, namePayload("VM_swapout", 16));
        platform::wire::storeLE32(out, at + 4, size);
        sim::appendKCDataContainerEnd(out, kThreadKind, 1);
        endOfData(out);
        const Search s = search(out, "VM_swapout");
        EXPECT_EQ(s.found, 0);
        EXPECT_EQ(offsetOf(s.position.item), at);  // stopped at the item that does not fit
    }
    // A container-begin too short to name its kind is no container.
    Bytes shortBegin;
    sim::appendKCDataItem(shortBegin, sim::kcdata::kContainerBegin, 1, Bytes(2, 0));
    thread(shortBegin, 2, "VM_swapout", 3);
    endOfData(shortBegin);
    EXPECT_EQ(search(shortBegin, "VM_swapout").found, 1);
}

Bytes nested(unsigned depth, const char* innermostName) {
    Bytes out;
    for (unsigned i = 0; i < depth; ++i) sim::appendKCDataContainerBegin(out, 0x999, 100 + i);
    thread(out, 1, innermostName, 8);
    for (unsigned i = depth; i-- > 0;) sim::appendKCDataContainerEnd(out, 0x999, 100 + i);
    endOfData(out);
    return out;
}

TEST(KCDataWalk, NestingIsBounded) {
    // The thread container below `depth` enclosing ones sits at nesting level
    // `depth`; the outermost container is level 0.
    EXPECT_EQ(search(nested(kMaxKCDataContainerDepth, "VM_swapout"), "VM_swapout").found, 1);
    EXPECT_EQ(search(nested(kMaxKCDataContainerDepth + 1, "VM_swapout"), "VM_swapout").found, 0);

    // Far more container begins than any stack would survive recursing into.
    Bytes deep;
    for (unsigned i = 0; i < 200000; ++i) sim::appendKCDataContainerBegin(deep, 0x999, i);
    endOfData(deep);
    EXPECT_EQ(search(deep, "VM_swapout").found, 0);
}

TEST(KCDataWalk, EmptyOrReversedRangesFindNothing) {
    const Bytes snapshot = sim::encodeStackSnapshot(std::vector<sim::SnapshotThread>{{"VM_swapout", 1}});
    const void* stats = nullptr;
    EXPECT_EQ(getIOStatsWithThreadnameFromKCData(snapshot.data(), snapshot.data(), "VM_swapout", &stats), 0);
    EXPECT_EQ(getIOStatsWithThreadnameFromKCData(snapshot.data() + 8, snapshot.data(), "VM_swapout", &stats), 0);
    EXPECT_EQ(getIOStatsWithThreadnameFromKCData(nullptr, nullptr, "VM_swapout", &stats), 0);
    EXPECT_EQ(stats, nullptr);
    EXPECT_EQ(
        getIOStatsWithThreadnameFromKCData(snapshot.data(), snapshot.data() + snapshot.size(), "VM_swapout", &stats),
        1);
    EXPECT_NE(stats, nullptr);
}

// ---------------------------------------------------------------------------

class VMFreezer : public SimTest {
protected:
    void threads(pv::Value list) { device.setMember("stackSnapshot", pv::Dictionary({{"threads", list}})); }
    static pv::Value threadEntry(const char* name, pv::Value written) {
        return pv::Dictionary({{"name", pv::String(name)}, {"bytesWritten", written}});
    }
};

TEST_F(VMFreezer, ReportsTheSwapOutThreadsBytesWrittenUnderBothKeys) {
    threads(pv::Array({threadEntry("io_flusher", pv::I64(5)), threadEntry("VM_swapout", pv::I64(1ll << 40))}));
    const pv::Value data = gatherVMFreezerData();
    EXPECT_EQ(data, pv::Dictionary({{kESR_VMFreezer_bytesWritten, pv::U64(1ull << 40)},
                                    {kNANDInfoVMFreezerNumPhysicalWritesKey, pv::U64(1ull << 40)}}));

    // The caller owns what it is given: each call is a new dictionary.
    const pv::Value copy = CopyVMFreezerNANDInfo();
    EXPECT_EQ(copy, data);
    EXPECT_FALSE(copy.sameObject(data));
}

TEST_F(VMFreezer, WithoutStatisticsTheThreadWroteNothing) {
    threads(pv::Array({threadEntry("VM_swapout", pv::Null())}));
    EXPECT_EQ(gatherVMFreezerData(), pv::Dictionary({{kESR_VMFreezer_bytesWritten, pv::U64(0)},
                                                     {kNANDInfoVMFreezerNumPhysicalWritesKey, pv::U64(0)}}));
}

TEST_F(VMFreezer, NoSnapshotOrNoThreadLeavesTheFieldsOut) {
    EXPECT_EQ(gatherVMFreezerData(), pv::Dictionary());  // no snapshot service
    threads(pv::Array({threadEntry("mem_compactor", pv::I64(3))}));
    EXPECT_EQ(gatherVMFreezerData(), pv::Dictionary());
    device.setMember("stackSnapshot", pv::Dictionary({{"status", pv::I32(static_cast<std::int32_t>(0xe00002bc))}}));
    EXPECT_EQ(gatherVMFreezerData(), pv::Dictionary());
}

}  // namespace
