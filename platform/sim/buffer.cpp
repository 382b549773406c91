/*
 * Turns a buffer description from a profile into bytes. prepareBufferDescription finds the one
 * form in use: file contents and hex digits are read and checked at once, while a generator with a
 * `prepare` step hands back a function that makes the bytes on the first get().
 * readBufferDescription takes the same route and then asks for the bytes straight away. Errors
 * found here carry the JSON Pointer of the place in the profile they concern.
 */
#include "platform/sim/buffer.hpp"

#include <algorithm>

#include "platform/sim/buffer_generators.hpp"
#include "platform/sim/profile_check.hpp"

namespace sim {

namespace {

int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

diag::Result<std::string> decodeHex(const std::string& text, const ProfilePath& path) {
    std::string out;
    out.reserve(text.size() / 2);
    // The first digit of a pair while its second is awaited, or -1 between pairs. For "1f", `high`
    // becomes 1 and then (1 << 4) | 15 gives the byte 31.
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Blanks are skipped even inside a pair, so "0 1" is the single byte 1.
        if (isBlank(c)) continue;
        const int digit = hexDigit(c);
        if (digit < 0) {
            return failAt(path, "bad hex digit at offset " + std::to_string(i));
        }
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>((high << 4) | digit));
            high = -1;
        }
    }
    if (high >= 0) return failAt(path, "odd number of hex digits");
    return out;
}

diag::Result<std::string> readFileBuffer(const pv::Value& file, const ProfilePath& path, const FileReader& readFile) {
    const ProfilePath at = path / "file";
    if (diag::Status check = checkString(file, at); !check) return check;
    const std::string& name = file.str();
    if (!isContainedRelativePath(name)) {
        return failAt(at, "refusing \"" + name +
                              "\": a buffer file must be a relative path inside the "
                              "profile's folder");
    }
    // Without a reader, every file counts as missing.
    if (!readFile) {
        return diag::Status::described(diag::Reason::NotFound, at.str(),
                                       "cannot read \"" + name + "\": No such file or directory");
    }
    diag::Result<std::string> bytes = readFile(name);
    if (!bytes) {
        // Keeps the reader's reason, so a caller can still tell a missing file from other
        // failures, and puts the profile's pointer and the file name to the message.
        const diag::Status why = bytes.status();
        return diag::Status::described(why.reason(), at.str(), "cannot read \"" + name + "\": " + why.message());
    }
    return bytes;
}

diag::Result<LazyBytes> given(diag::Result<std::string> bytes) {
    if (!bytes) return bytes.status();
    return LazyBytes(std::move(*bytes));
}

}  // namespace

bool isContainedRelativePath(std::string_view path) noexcept {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Looks at whole components, so "a/../b" is refused at its second one while "a..b" passes. The
    // last component ends at size(), which sets `start` to size() + 1 and ends the loop; `<=` also
    // admits the empty component after a trailing slash.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

diag::Result<LazyBytes> prepareBufferDescription(const pv::Value& description, const ProfilePath& path,
                                                 const FileReader& readFile) {
    if (!description.isDictionary()) {
        return failAt(path,
                      "expected a buffer ({\"file\": PATH}, {\"hex\": DIGITS} or "
                      "{\"generate\": NAME, ...}), found " +
                          std::string(describeKind(description)));
    }
    const pv::Value file = description.get("file");
    const pv::Value hex = description.get("hex");
    const pv::Value name = description.get("generate");
    const int forms = int(bool(file)) + int(bool(hex)) + int(bool(name));
    if (forms != 1) {
        return failAt(path, "expected exactly one of \"file\", \"hex\" or \"generate\"");
    }
    diag::Status check;
    if (file) {
        if (!(check = checkObject(description, path, {"file"}))) return check;
        return given(readFileBuffer(file, path, readFile));
    }
    if (hex) {
        const ProfilePath at = path / "hex";
        if (!(check = checkObject(description, path, {"hex"})) || !(check = checkString(hex, at))) return check;
        return given(decodeHex(hex.str(), at));
    }
    const ProfilePath at = path / "generate";
    if (!(check = checkString(name, at))) return check;
    const BufferGenerator* generator = findBufferGenerator(name.str());
    if (generator == nullptr) return failAt(at, "unknown buffer generator \"" + name.str() + "\"");
    // Generators take the pointer written out.
    const std::string pointer = path.str();
    // A generator without `prepare` makes its bytes now; one with it reports a bad description
    // here and leaves the bytes for later.
    if (generator->prepare == nullptr) return given(generator->generate(description, pointer));
    diag::Result<BufferBytes> make = generator->prepare(description, pointer);
    if (!make) return make.status();
    return LazyBytes(std::move(*make));
}

diag::Result<std::string> readBufferDescription(const pv::Value& description, const ProfilePath& path,
                                                const FileReader& readFile) {
    // The result is a copy, because the view from get() is valid only while this local object
    // lives.
    diag::Result<LazyBytes> bytes = prepareBufferDescription(description, path, readFile);
    if (!bytes) return bytes.status();
    return std::string(bytes->get());
}

}  // namespace sim
