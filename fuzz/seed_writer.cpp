// Writes the seed corpus of every fuzz target, made by the project's own
// encoders, into DIR/TARGET/NAME: well-formed inputs for the fuzzer to
// mutate, so that it starts from the shapes real devices send.
//
//   fuzz_seed_writer DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_input_writer.hpp"
#include "fuzz/list_input.hpp"
#include "fuzz/registry_input.hpp"
#include "nandinfo/encoders/counter_buffer_encoder.hpp"
#include "synthetic/msp_buffer_encoder.hpp"
#include "synthetic/plausible_lists.hpp"
#include "synthetic/plausible_values.hpp"
#include "synthetic/snapshot_encoder.hpp"
#include "nandinfo/parsers/snapshot_record.hpp"
#include "platform/sim/profile_files.hpp"
#include "platform/sim/stack_snapshot_encoder.hpp"
#include "pv/json.hpp"
#include "pv/value.hpp"
#include "tests/host/edid_bytes.hpp"
#include "tests/host/fixture_trees.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Fills a directory with seed files, one folder per fuzz target. main empties the directory, makes
// one SeedWriter for it and passes that to a function for each family of inputs; these build byte
// vectors in the layout their target reads and hand them to write. A file that cannot be written
// does not stop the run: the writer remembers the failure and main turns it into the exit status.
// Nothing here checks a seed against its target, so a change to an input layout has to be made
// here as well.
class SeedWriter {
public:
    explicit SeedWriter(fs::path root) : root_(std::move(root)) {}

    // The result of create_directories is not looked at, because without the folder the file does
    // not open and the stream test below reports it. A second seed of the same target and name
    // replaces the first.
    void write(std::string_view target, std::string_view name, const Bytes& bytes) {
        const fs::path folder = root_ / target;
        std::error_code ec;
        fs::create_directories(folder, ec);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "fuzz_seed_writer: cannot write %s/%s\n", folder.c_str(), std::string(name).c_str());
            failed_ = true;
        }
    }
    // The text is stored without a terminating zero. That matters to targets that split their
    // input at the first zero byte, such as the profile loader.
    void write(std::string_view target, std::string_view name, std::string_view text) {
        write(target, name, Bytes(text.begin(), text.end()));
    }
    bool failed() const { return failed_; }

private:
    fs::path root_;
    // Set by the first failed write and not reset, so one bad file among many good ones still
    // shows at the end.
    bool failed_ = false;
};

// Puts the text first and the bytes directly after it, with no separator; a caller that needs one
// passes it as part of the bytes.
Bytes concat(std::string_view text, const Bytes& bytes) {
    Bytes out(text.begin(), text.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// ---- counter buffers ----

void writeCounterBuffers(SeedWriter& seeds) {
    // Both targets get the same three buffers: two generated ones and a small one made of edge
    // cases.
    for (const std::string_view target : {"ftl_parser", "legacy_parser"}) {
        seeds.write(target, "plausible-1", nandinfo::plausibleFTLBuffer(1));
        seeds.write(target, "plausible-2", nandinfo::plausibleFTLBuffer(2));
        Bytes small;
        nandinfo::appendCounterRecord(small, 4, {123456});     // hostWrites
        nandinfo::appendCounterRecord(small, 265, {1, 2, 3});  // a run shorter than its key's
        nandinfo::appendCounterHeader(small, 0x1234, 2);       // unknown key, elements missing
        // The end marker directly follows a header whose elements were not written, so it lies
        // where a decoder expects the first of them.
        nandinfo::appendCounterEndMarker(small);
        seeds.write(target, "small", small);
    }

    for (std::uint64_t msp = 0; msp < 3; ++msp)
        seeds.write("msp_parser", "plausible-" + std::to_string(msp), nandinfo::plausibleMSPBuffer(msp));
    // The skip key comes twice, as a bare header and with six bytes behind it, so that stepping
    // over it is seen both without and with a payload.
    Bytes msp;
    nandinfo::appendMSPHeader(msp, nandinfo::kMSPSkipKey, 0);
    nandinfo::appendMSPBytes(msp, nandinfo::kMSPSkipKey, Bytes{1, 2, 3, 4, 5, 6});
    nandinfo::appendMSPBytes(msp, 0x0001, Bytes{7, 0, 0});  // not whole elements
    nandinfo::appendMSPEndMarker(msp);
    seeds.write("msp_parser", "small", msp);
}

// ---- snapshots ----

void writeSnapshots(SeedWriter& seeds) {
    // The loop value is used twice, as the input's leading 16-bit word and as an argument of the
    // buffer generator. 700 is stored as the bytes BC 02.
    for (const std::uint16_t capacity : {8192, 2000, 700}) {
        fuzz::FuzzInputWriter in;
        in.u16(capacity).append(nandinfo::plausibleSnapshotBuffer(2, capacity));
        seeds.write("snapshot_buffer", "records-" + std::to_string(capacity), in.bytes());
    }

    // One input of the in-place target. The members are not in the order of the layout: the loop
    // that writes them puts the capacity and the cursor before the header.
    struct Case {
        const char* name;
        Bytes header;
        std::uint16_t capacity;
        std::uint32_t cursor;
    };
    // Shared by the header and the record generator, so that the number of records the header is
    // made for agrees with the records that follow it.
    constexpr std::uint32_t kRecords = 4;
    const Bytes records = nandinfo::plausibleSnapshotBuffer(kRecords, 7);
    const Bytes titled = nandinfo::plausibleSnapshotHeader(kRecords, nandinfo::kSnapshotTitledVersion);
    // A small layout of every field type, its third record an empty slot.
    using T = nandinfo::SnapshotFieldType;
    // The record size must follow from the fields: three words at offsets 0, 4 and 8, then 48
    // bytes from offset 12, which makes 60. Changing a field means changing the size and the loop
    // that fills the records.
    nandinfo::SnapshotHeaderInput small;
    small.recordSize = 60;
    small.recordCount = 5;
    small.title = "ANS3 snapshot";
    small.fields = {{static_cast<std::uint16_t>(T::value), 0, 0, "T=%04u"},
                    {static_cast<std::uint16_t>(T::plainValue), 4, 0, " E=%02u"},
                    {static_cast<std::uint16_t>(T::milliseconds), 8, 0, " TH=%5u.%02u"},
                    {static_cast<std::uint16_t>(T::priorityStats), 12, 48, " R%s="}};
    Bytes smallRecords;
    for (std::uint32_t i = 0; i < small.recordCount; ++i) {
        Bytes r;
        // The first word is 100, 101, 0, 103 and 104 over the five records; the zero is what makes
        // the third slot empty.
        nandinfo::putSnapshotWord(r, 0, i == 2 ? 0 : 100 + i);
        nandinfo::putSnapshotWord(r, 4, i);
        nandinfo::putSnapshotWord(r, 8, 123456 + i);
        // Twelve words fill the 48 bytes of the last field, the last one at offset 12 + 4 * 11 =
        // 56. As i stays below 10, the value 10 * w + i is different for each word and record: 21
        // can only be word 2 of record 1.
        for (std::uint32_t w = 0; w < 12; ++w) nandinfo::putSnapshotWord(r, 12 + 4 * w, 10 * w + i);
        smallRecords.insert(smallRecords.end(), r.begin(), r.end());
    }
    // The first case is the base, and each of the others changes one thing: the header's version,
    // the capacity, or the cursor. All four share the same record bytes.
    const Case cases[] = {
        {"titled", titled, 8192, 0},
        {"legend", nandinfo::plausibleSnapshotHeader(kRecords, nandinfo::kSnapshotTitledVersion - 1), 8192, 0},
        {"small-output", titled, 600, 0},
        {"later-call", titled, 8192, 2},
    };
    for (const Case& c : cases) {
        fuzz::FuzzInputWriter in;
        // The header has its length in front because the records follow it without a mark; they
        // need no length, as they run to the end of the input. The length field limits a header to
        // 65535 bytes.
        in.u16(c.capacity)
            .u32(c.cursor)
            .u16(static_cast<std::uint16_t>(c.header.size()))
            .append(c.header)
            .append(records);
        seeds.write("snapshot_inplace", c.name, in.bytes());
    }
    const Bytes smallHeader = nandinfo::encodeSnapshotHeader(small);
    fuzz::FuzzInputWriter in;
    // Same field order as in the loop above, with an output capacity of 120 and the cursor at 0.
    in.u16(120).u32(0).u16(static_cast<std::uint16_t>(smallHeader.size())).append(smallHeader).append(smallRecords);
    seeds.write("snapshot_inplace", "every-type", in.bytes());
}

// ---- structured log lists ----

pv::Value characteristics(std::string_view chipId, std::string_view manufacturerId, std::int32_t buses) {
    // ListInput::encode writes this dictionary as typed JSON, so the numbers keep their i32 type
    // when the target reads them back.
    return pv::Dictionary({{"chip-id", pv::String(chipId)},
                           {"manufacturer-id", pv::String(manufacturerId)},
                           {"num-bus", pv::I32(buses)},
                           {"nand-device-desc", pv::I32(7)}});
}

void writeLists(SeedWriter& seeds) {
    struct Chip {
        const char* name;
        const char* chipId;
        const char* manufacturerId;
    };
    // The first two rows differ only in the chip id, the last three only in the manufacturer id,
    // so that each of the two strings is varied while the other stands still.
    const Chip chips[] = {{"s3e", "S3E", "4582603a5700"},
                          {"s4e", "S4E", "4582603a5700"},
                          {"sandisk", "X1Y", "4582603a57ff"},
                          {"hynix", "X1Y", "ad8252232100"},
                          {"other", "X1Y", "2c8252232100"}};
    std::uint32_t list = 0;
    for (const Chip& chip : chips) {
        // The bus count alternates between 1 and 2 and goes into both the characteristics and the
        // list, so that the two agree. For the fourth chip list is 3, which gives 2 buses and 3 %
        // 3 = 0 as the last argument.
        const std::uint32_t buses = list % 2 + 1;
        seeds.write("telemetry_list", chip.name,
                    fuzz::ListInput::encode(0, characteristics(chip.chipId, chip.manufacturerId, buses),
                                            nandinfo::plausibleTelemetryList(list, buses, list % 3)));
        ++list;
    }

    const pv::Value ans = characteristics("S4E", "4582603a5700", 2);
    // Flags of 0 make ListInput::className give the ZorvaANS3NVMeController class; the next seed
    // sets bit 0 and gets the other one.
    seeds.write("defects_list", "adjusted", fuzz::ListInput::encode(0, ans, nandinfo::plausibleDefectsList(1)));
    seeds.write("defects_list", "unadjusted",
                fuzz::ListInput::encode(fuzz::kListFlagUnadjustedClass, ans, nandinfo::plausibleDefectsList(2)));

    seeds.write("validity_list", "wanted",
                fuzz::ListInput::encode(fuzz::kListFlagNeedValidity, ans, nandinfo::plausibleValidityList(1)));
    seeds.write("validity_list", "not-wanted", fuzz::ListInput::encode(0, ans, nandinfo::plausibleValidityList(2)));
}

// ---- kernel snapshots ----

void writeStackSnapshots(SeedWriter& seeds) {
    // The swap-out thread stands between two others, so a walker has to pass a thread that does
    // not match before it. The last thread has no statistics at all.
    const std::vector<sim::SnapshotThread> threads = {
        {"io_flusher", 4096}, {"VM_swapout", 987654321}, {"mem_compactor", std::nullopt}};
    const std::vector<sim::SnapshotThread> withoutStats = {{"sched_worker", 1}, {"VM_swapout", std::nullopt}};
    const Bytes found = sim::encodeStackSnapshot(threads);

    // Mode 1 stands for the name "VM_swapout" by itself, so the snapshot begins right after the
    // mode byte.
    seeds.write("kcdata_walker", "swapout", fuzz::FuzzInputWriter().u8(1).append(found).bytes());
    seeds.write("kcdata_walker", "swapout-no-stats",
                fuzz::FuzzInputWriter().u8(1).append(sim::encodeStackSnapshot(withoutStats)).bytes());
    // A mode other than 0 and 1 makes the target read a name: 13 as the length byte, then
    // "mem_compactor", then the snapshot. The thread named has no statistics.
    seeds.write("kcdata_walker", "named", fuzz::FuzzInputWriter().u8(2).text8("mem_compactor").append(found).bytes());
    seeds.write("kcdata_walker", "no-name", fuzz::FuzzInputWriter().u8(0).append(found).bytes());

    // A thread container nested one level deeper than the encoder makes them.
    Bytes nested;
    // The two containers have different ids and are closed in reverse order below, 2 before 1, so
    // that the nesting is well formed.
    sim::appendKCDataContainerBegin(nested, sim::kcdata::kContainerTask, 1);
    sim::appendKCDataContainerBegin(nested, sim::kcdata::kContainerTask, 2);
    const std::vector<sim::SnapshotThread> swapOut = {{"VM_swapout", 42}};
    const Bytes inner = sim::encodeStackSnapshot(swapOut);
    // The inner snapshot's own end item has to go, or the data would end before the two outer
    // containers are closed. One end item for the whole buffer is added last.
    nested.insert(nested.end(), inner.begin(), inner.end() - 16);  // without its end-of-data item
    sim::appendKCDataContainerEnd(nested, sim::kcdata::kContainerTask, 2);
    sim::appendKCDataContainerEnd(nested, sim::kcdata::kContainerTask, 1);
    sim::appendKCDataItem(nested, sim::kcdata::kBufferEnd, 0, {});
    seeds.write("kcdata_walker", "nested", fuzz::FuzzInputWriter().u8(1).append(nested).bytes());
}

// ---- registry searches ----

void writeRegistrySearches(SeedWriter& seeds) {
    using fuzz::RegistryEntryInput;
    using fuzz::RegistryProperty;
    // The explicit length of 10 keeps the trailing zero in the string; built from the literal
    // alone it would stop at 9 characters.
    const std::string bluetooth("bluetooth\0", 10);

    fuzz::RegistrySearchInput byName;
    byName.search = "IOService:name";
    byName.value = "bluetooth";
    // Parents are indices into this list, so the last entry hangs below "child"; 0xFF is no
    // earlier entry and makes a root. The names compared with "bluetooth" are the same text with a
    // zero behind it, a longer one, the same text as a string instead of data, and a shorter one.
    byName.entries = {
        RegistryEntryInput{fuzz::kRegistryPlaneService, 0xFF, "root", {{"name", fuzz::kRegistryKindData, bluetooth}}},
        RegistryEntryInput{
            fuzz::kRegistryPlaneService, 0, "child", {{"name", fuzz::kRegistryKindData, "bluetooth-le"}}},
        RegistryEntryInput{fuzz::kRegistryPlaneService, 0, "", {{"name", fuzz::kRegistryKindString, "bluetooth"}}},
        RegistryEntryInput{fuzz::kRegistryPlaneService, 1, "", {{"name", fuzz::kRegistryKindData, "blue"}}},
    };
    seeds.write("find_devices", "name", byName.encode());

    fuzz::RegistrySearchInput deviceTree = byName;
    deviceTree.search = "compatible";
    deviceTree.flags = 0;  // every entry with the property
    // Less than the four entries that have the property, so the search meets more matches than it
    // has room for.
    deviceTree.capacity = 2;
    for (RegistryEntryInput& e : deviceTree.entries) {
        e.planes = fuzz::kRegistryPlaneDeviceTree;
        // The kind is the number type plus 2, which registryPropertyValue takes off again. The
        // payload is 300 in little-endian order, and its explicit length keeps the two zero bytes.
        e.properties.push_back({"compatible", static_cast<std::uint8_t>(2 + static_cast<int>(pv::NumberType::i32)),
                                std::string("\x2c\x01\0\0", 4)});
        e.properties.push_back({"flag", 1, "\x01"});
    }
    seeds.write("find_devices", "device-tree", deviceTree.encode());

    fuzz::RegistrySearchInput viaHelper = byName;
    // Both bits are needed: the first says that a value is given, the second picks the search
    // function.
    viaHelper.flags = fuzz::kRegistryFlagValue | fuzz::kRegistryFlagByName;
    seeds.write("find_devices", "find-device-with-name", viaHelper.encode());

    fuzz::RegistrySearchInput faulted = byName;
    // Makes the second registry call of an otherwise ordinary search fail.
    faulted.failAt = 2;
    seeds.write("find_devices", "faulted", faulted.encode());
}

// ---- JSON and profiles ----

std::string defaultProfileText() { return sim::embeddedFileReader()("profile.json").valueOr({}); }

void writeJson(SeedWriter& seeds, const std::string& profile) {
    // Values at the edges of their types, next to text with two-byte and four-byte UTF-8, a quote
    // and a line break. The i32 minimum is written as a subtraction because 2147483648 does not
    // fit an int. The "$i32" entry holds a dictionary that looks like the typed form of a number,
    // so the writer has to keep the two apart.
    const pv::Value everything = pv::Dictionary({
        {"null", pv::Null()},
        {"bool", pv::Bool(true)},
        {"i8", pv::I8(-8)},
        {"u16", pv::U16(65535)},
        {"i32", pv::I32(-2147483647 - 1)},
        {"u64", pv::U64(18446744073709551615ull)},
        {"f32", pv::F32(0.1f)},
        {"f64", pv::F64(-1.5e300)},
        {"text", pv::String("caf\xC3\xA9 \xF0\x9F\x93\xBA \"quoted\"\n")},
        {"data", pv::Data(Bytes{0, 1, 2, 0xFF})},
        {"date", pv::Date(1797792202.5)},
        {"array", pv::Array({pv::I64(1), pv::Array(), pv::Dictionary()})},
        {"$i32", pv::Dictionary({{"$i32", pv::String("not a number")}})},
    });
    seeds.write("json_reader", "typed", pv::toJson(everything, {pv::JsonForm::typed}));
    seeds.write("json_reader", "plain", pv::toJson(everything, {pv::JsonForm::json, 2}));
    if (!profile.empty()) seeds.write("json_reader", "default-profile", profile);
}

void writeProfiles(SeedWriter& seeds, const std::string& profile) {
    if (!profile.empty()) seeds.write("profile_loader", "default", profile);

    // A controller whose buffers come from files (the bytes after the zero) and hex.
    const pv::Value small = pv::Dictionary({
        {"name", pv::String("fuzz")},
        {"clock", pv::Dictionary({{"now", pv::String("2026-12-20T12:00:00Z")}, {"timeZone", pv::String("UTC")}})},
        {"registry",
         pv::Array({pv::Dictionary({
             {"id", pv::String("nand")},
             {"class", pv::String("ZorvaANS3NVMeController")},
             {"properties", pv::Dictionary({{"Serial Number", pv::String("C07X")}})},
             {"driver",
              pv::Dictionary(
                  {{"kind", pv::String("nand-controller")},
                   {"tunnel", pv::Dictionary({{"13", pv::Dictionary({{"file", pv::String("ftl.bin")}})},
                                              {"221", pv::Array({pv::Dictionary(
                                                          {{"hex", pv::String("01 00 04 00 2a 00 00 00")}})})}})},
                   {"faults", pv::Array({pv::Dictionary({{"command", pv::I64(13)},
                                                         {"phase", pv::String("data")},
                                                         {"status", pv::String("0xe00002c2")}})})}})},
         })})},
        {"stackSnapshot", pv::Dictionary({{"threads", pv::Array({pv::Dictionary({{"name", pv::String("VM_swapout")},
                                                                                 {"bytesWritten", pv::I64(5)}})})}})},
    });
    // The zero byte ends the profile text for the target; all that follows is served as the
    // content of each file the profile names, here "ftl.bin".
    Bytes withFile = concat(pv::toJson(small, {pv::JsonForm::typed, 2}), Bytes{0});
    const Bytes ftl = nandinfo::plausibleFTLBuffer(3);
    withFile.insert(withFile.end(), ftl.begin(), ftl.end());
    seeds.write("profile_loader", "files", withFile);
    // The same profile without a zero byte, so the target serves no files and "ftl.bin" cannot be
    // read.
    seeds.write("profile_loader", "missing-file", pv::toJson(small, {pv::JsonForm::typed}));
}

}  // namespace

// ---- what the host platform reads from the machine's devices ----

void writeHostInputs(SeedWriter& seeds) {
    seeds.write("edid_decoder", "monitor-1080p-cea", host_test::makeEdid());
    // One set of fields is changed from seed to seed, so the last EDID is the television's with
    // only the cea flag turned off.
    host_test::EdidFields tv;
    tv.timing = host_test::uhd30Timing();
    tv.physicalAddress = 0x2100;
    seeds.write("edid_decoder", "tv-2160p30-cea", host_test::makeEdid(tv));
    tv.cea = false;
    seeds.write("edid_decoder", "base-block-only", host_test::makeEdid(tv));
    seeds.write("nvme_health_log", "worn-drive", host_test::pcHealthLog());
}

// A few zones of the machine's database, where it has them: a footer with
// summer time, one south of the equator, a quoted name, a zone without rule.
void writeZoneDescriptions(SeedWriter& seeds) {
    for (const char* zone : {"Europe/Berlin", "Australia/Sydney", "Asia/Tehran", "America/Nuuk", "UTC"}) {
        std::ifstream in(fs::path("/usr/share/zoneinfo") / zone, std::ios::binary);
        // The extra parentheses around the first iterator keep this a variable; without them it
        // would declare a function.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A zone the machine lacks gives an unopened stream and thus no bytes. It is passed over
        // without counting as a failure, so the number of these seeds depends on the machine.
        if (bytes.empty()) continue;
        std::string name(zone);
        // "Europe/Berlin" becomes "Europe-Berlin". With the slash it would name a file in a
        // subfolder, which write does not create.
        for (char& c : name) c = c == '/' ? '-' : c;
        seeds.write("zone_description", name, bytes);
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer DIR\n");
        return 2;
    }
    std::error_code ec;
    // Deletes the given directory with everything in it, so that seeds no longer written do not
    // stay behind. DIR must therefore hold nothing that has to be kept.
    fs::remove_all(argv[1], ec);
    SeedWriter seeds(argv[1]);
    writeCounterBuffers(seeds);
    writeSnapshots(seeds);
    writeLists(seeds);
    writeStackSnapshots(seeds);
    writeRegistrySearches(seeds);
    writeHostInputs(seeds);
    writeZoneDescriptions(seeds);
    const std::string profile = defaultProfileText();
    // A missing profile does not end the run: the other seeds are still written, and the exit
    // status tells of it.
    if (profile.empty()) std::fprintf(stderr, "fuzz_seed_writer: the default profile is not embedded\n");
    writeJson(seeds, profile);
    writeProfiles(seeds, profile);
    // The condition covers both parts, so a failed write or an empty profile gives 1; wrong usage
    // gave 2 above.
    return seeds.failed() || profile.empty() ? 1 : 0;
}
