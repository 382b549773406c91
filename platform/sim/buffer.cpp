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

bool decodeHex(const std::string& text, const std::string& path, std::string& bytes, std::string& error) {
    std::string out;
    out.reserve(text.size() / 2);
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isBlank(c)) continue;
        const int digit = hexDigit(c);
        if (digit < 0) {
            return failAt(error, path, "bad hex digit at offset " + std::to_string(i));
        }
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>((high << 4) | digit));
            high = -1;
        }
    }
    if (high >= 0) return failAt(error, path, "odd number of hex digits");
    bytes = std::move(out);
    return true;
}

bool readFileBuffer(const pv::Value& description, const std::string& path, const FileReader& readFile,
                    std::string& bytes, std::string& error) {
    const std::string at = pointerTo(path, "file");
    const pv::Value file = description.get("file");
    if (!checkString(file, at, error)) return false;
    const std::string& name = file.str();
    if (!isContainedRelativePath(name)) {
        return failAt(error, at,
                      "refusing \"" + name +
                          "\": a buffer file must be a relative path inside the "
                          "profile's folder");
    }
    std::string why;
    if (!readFile) return failAt(error, at, "cannot read \"" + name + "\": No such file or directory");
    if (!readFile(name, bytes, why)) return failAt(error, at, "cannot read \"" + name + "\": " + why);
    return true;
}

}  // namespace

bool isContainedRelativePath(std::string_view path) noexcept {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool readBufferDescription(const pv::Value& description, const std::string& path, const FileReader& readFile,
                           std::string& bytes, std::string& error) {
    if (!description.isDictionary()) {
        return failAt(error, path,
                      "expected a buffer ({\"file\": PATH}, {\"hex\": DIGITS} or "
                      "{\"generate\": NAME, ...}), found " +
                          std::string(describeKind(description)));
    }
    const int forms =
        int(description.contains("file")) + int(description.contains("hex")) + int(description.contains("generate"));
    if (forms != 1) {
        return failAt(error, path, "expected exactly one of \"file\", \"hex\" or \"generate\"");
    }
    if (description.contains("file")) {
        return checkObject(description, path, {"file"}, error) &&
               readFileBuffer(description, path, readFile, bytes, error);
    }
    if (description.contains("hex")) {
        const std::string at = pointerTo(path, "hex");
        return checkObject(description, path, {"hex"}, error) && checkString(description.get("hex"), at, error) &&
               decodeHex(description.get("hex").str(), at, bytes, error);
    }
    const std::string at = pointerTo(path, "generate");
    const pv::Value name = description.get("generate");
    if (!checkString(name, at, error)) return false;
    const BufferGenerator* generator = findBufferGenerator(name.str());
    if (generator == nullptr) return failAt(error, at, "unknown buffer generator \"" + name.str() + "\"");
    return generator->generate(description, path, bytes, error);
}

}  // namespace sim
