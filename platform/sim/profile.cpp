#include "platform/sim/profile.hpp"

#include <filesystem>
#include <optional>

#include "platform/sim/file_io.hpp"
#include "platform/sim/profile_check.hpp"
#include "platform/sim/profile_files.hpp"
#include "platform/sim/profile_members.hpp"
#include "pv/json.hpp"

namespace sim {

namespace {

void appendEscape(std::string& out, unsigned char code) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[code >> 4];
    out += kHex[code & 0xF];
}

// The error quotes names and texts from the profile, which may hold any
// character. Control characters (C0, DEL and C1) are shown as escapes, so
// that the message stays one line and no terminal control sequence in a
// profile reaches the terminal that prints it.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            appendEscape(out, c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F in UTF-8.
            appendEscape(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}

// A profile's text ends up in its errors (a member's name, a number that is
// not one); a hostile profile could make that a line of any length. Every run
// of more than 80 characters without a space is cut, and so is the whole.
std::string shortened(std::string_view what) {
    constexpr std::size_t kMaxRun = 80;
    constexpr std::size_t kMaxTotal = 400;
    std::string out;
    std::size_t run = 0;
    for (const char c : what) {
        run = c == ' ' ? 0 : run + 1;
        if (run == kMaxRun + 1) out += "...";
        if (run > kMaxRun) continue;
        out += c;
        if (out.size() >= kMaxTotal) {
            out += "...";
            break;
        }
    }
    return out;
}

// The message is "SOURCE: WHAT", one line and cut to size.
diag::Status failure(std::string_view source, const diag::Status& why) {
    return diag::Status::described(why.reason(), oneLine(source), oneLine(shortened(why.message())));
}

constexpr std::string_view kDefaultSource = "devices/default/profile.json";

}  // namespace

ProfileResult loadProfileText(std::string_view text, std::string_view sourceName, FileReader readFile,
                              const DeviceOptions& options) {
    const diag::Result<pv::Value> parsed = pv::fromJson(text);
    if (!parsed) return failure(sourceName, parsed.status());
    const pv::Value& root = *parsed;
    if (diag::Status check = checkDictionary(root, ""); !check) return failure(sourceName, check);

    auto device = std::make_unique<Device>(options);
    const FileReader reader =
        readFile ? std::move(readFile)
                 : FileReader([](const std::string&) -> diag::Result<std::string> { return noSuchFile(); });
    ProfileContext context{*device, reader};
    const ProfilePath document("");
    for (const auto& [name, value] : root.entries()) {
        const ProfilePath path = document / name.view();
        const ProfileMember* member = findProfileMember(name);
        if (member == nullptr) return failure(sourceName, failAt(path, "unknown member \"" + name + "\""));
        if (diag::Status loaded = member->load(value, path, context); !loaded) return failure(sourceName, loaded);
    }
    return device;
}

namespace {

diag::Status unreadable(std::string_view source, const diag::Status& why) {
    return failure(source, diag::Status::described(why.reason(), {}, "cannot read the profile: " + why.message()));
}

}  // namespace

ProfileResult loadProfileFile(const std::string& path, const DeviceOptions& options) {
    const diag::Result<std::string> text = readWholeFile(path);
    if (!text) return unreadable(path, text.status());
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return loadProfileText(*text, path, directoryFileReader(folder), options);
}

ProfileResult loadDefaultProfile(const DeviceOptions& options) {
    // The embedded text is read where it lies, without a copy.
    const std::optional<std::string_view> text = embeddedFile("profile.json");
    if (!text) return unreadable(kDefaultSource, noSuchFile());
    return loadProfileText(*text, kDefaultSource, embeddedFileReader(), options);
}

}  // namespace sim
