// The device profile loader on any text, with the files a profile names
// served from the input too.
//
// Input: the profile text up to the first zero byte; the bytes after it are
// the content of every file the profile names. Without a zero byte every file
// is missing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "platform/sim/profile.hpp"
#include "synthetic/synthetic_buffers.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    synthetic::installSyntheticBufferGenerators();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view text = input.substr(0, split);
    sim::FileReader reader;
    if (split != std::string_view::npos) {
        const std::string file(input.substr(split + 1));
        reader = [file](const std::string&) -> diag::Result<std::string> { return file; };
    }

    const sim::ProfileResult result = sim::loadProfileText(text, "fuzz.json", reader);
    if (result.ok()) {
        FUZZ_CHECK(*result != nullptr);
        FUZZ_CHECK((*result)->registry().live().total() == 0);
    } else {
        // One line of printable text naming the source and the problem.
        const std::string error = result.status().message();
        FUZZ_CHECK(error.starts_with("fuzz.json: ") && error.size() > std::strlen("fuzz.json: "));
        for (const char c : error) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        FUZZ_CHECK(error.find("\xC2\x9B") == std::string::npos);
    }
    return 0;
}
