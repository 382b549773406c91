// The fixed-layout snapshot formatter, with the output's capacity from the
// input and an output allocation of exactly that size.
//
// Input: u16 output capacity, then the records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/fuzz_input.hpp"
#include "nandinfo/parsers/snapshot_formatter.hpp"
#include "nandinfo/parsers/snapshot_legend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint64_t capacity = input.u16();
    const fuzz::ExactBytes records(input.rest());

    const auto output = std::make_unique<char[]>(capacity);
    std::uint64_t length = capacity;
    const int ok = nandinfo::ASPParseSnapshotBuffer(records.data(), records.size(), output.get(), &length);
    FUZZ_CHECK(ok == 0 || ok == 1);
    if (ok == 1) {
        FUZZ_CHECK(length < capacity);
        FUZZ_CHECK(std::strlen(output.get()) == length);
        FUZZ_CHECK(std::string_view(output.get(), length).starts_with(nandinfo::kSnapshotLegend));
    } else {
        FUZZ_CHECK(length == capacity);
        if (capacity != 0) FUZZ_CHECK(std::memchr(output.get(), '\0', capacity) != nullptr);
    }
    return 0;
}
