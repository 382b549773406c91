// The typed JSON reader on any text. Whatever it accepts must survive the
// round trip: written in the typed form and read back, the value is the same,
// and writing it again gives the same text. The typed form's one-member
// objects may take a value that was just within the nesting limit past it:
// then the writer says so instead of writing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "pv/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const diag::Result<pv::Value> read = pv::fromJson(text);
    if (!read.ok()) {
        const diag::Reason why = read.reason();
        FUZZ_CHECK(why == diag::Reason::Malformed || why == diag::Reason::TooDeep || why == diag::Reason::BadInput);
        FUZZ_CHECK(!read.status().message().empty());
        return 0;
    }
    FUZZ_CHECK(!read.value().isNone());

    const diag::Result<std::string> written = pv::writeJson(read.value(), {pv::JsonForm::typed});
    if (!written.ok()) {
        FUZZ_CHECK(written.reason() == diag::Reason::TooDeep);
        FUZZ_CHECK(pv::writeJson(read.value(), {pv::JsonForm::json, 2}).ok());
        return 0;
    }
    const std::string& typed = written.value();
    const diag::Result<pv::Value> again = pv::fromJson(typed);
    if (!again.ok())
        std::fprintf(stderr, "typed text does not read back: %s\n%s\n", again.status().message().c_str(),
                     typed.c_str());
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value() == read.value());
    FUZZ_CHECK(pv::toJson(again.value(), {pv::JsonForm::typed}) == typed);

    // The plain form loses types (and may not read back: a dictionary whose
    // one key starts with '$' is written as it is), but must be written.
    FUZZ_CHECK(pv::writeJson(read.value(), {pv::JsonForm::json, 2}).ok());
    return 0;
}
