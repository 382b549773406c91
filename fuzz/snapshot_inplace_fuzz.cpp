// The snapshot formatter that follows the header's field table, in its
// checked form, with the header, its size, the output's capacity and the
// starting cursor from the input. A pass that fills the output goes on with a
// fresh output of the same capacity while the cursor moves, as a client would.
//
// Input: u16 output capacity, u32 cursor, u16 header size, the header (that
// many bytes, or what is left), then the records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/fuzz_input.hpp"
#include "nandinfo/parsers/snapshot_formatter.hpp"

namespace {

constexpr int kMaxCalls = 16;
// The header's fixed fields up to its field table offset; a shorter header is
// no header, and the formatter then leaves the output and the cursor alone.
constexpr std::size_t kUsableHeaderSize = 28;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint64_t capacity = input.u16();
    std::uint32_t cursor = input.u32();
    const fuzz::ExactBytes header(input.take(input.u16()));
    const fuzz::ExactBytes records(input.rest());

    for (int call = 0; call < kMaxCalls; ++call) {
        const auto output = std::make_unique<char[]>(capacity);
        std::uint64_t length = capacity;
        const std::uint32_t before = cursor;
        const int ok = nandinfo::ASPParseSnapshotBufferWithInplaceParserChecked(
            records.data(), records.size(), output.get(), &length, header.data(), header.size(), &cursor);
        FUZZ_CHECK(ok == 0 || ok == 1);
        if (capacity == 0 || header.size() < kUsableHeaderSize) {
            FUZZ_CHECK(ok == 0 && length == capacity && cursor == before);
            break;
        }
        // The length counts the terminating zero, which always fits.
        FUZZ_CHECK(length >= 1 && length <= capacity);
        FUZZ_CHECK(std::strlen(output.get()) == length - 1);
        FUZZ_CHECK(cursor >= before);
        if (ok == 1 || cursor == before) break;
    }
    return 0;
}
