// nandinfo capture-host DIR: copies the files the host platform reads from
// this machine (or from --root) into DIR, so that the machine can be reported
// on elsewhere with --device host --root DIR. DIR must be new or empty: a
// capture never mixes with or overwrites other files.
#include <filesystem>

#include "platform/host/host_device.hpp"
#include "tools/nandinfo/commands.hpp"

namespace tools {

CommandResult runCaptureHost(const CommandArgs& args, Session& session) {
    CommandResult out;
    const std::string dir = args.text("DIR");
    std::error_code ec;
    if (std::filesystem::exists(dir, ec) &&
        (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec))) {
        out.usage = badUsage("capture-host: " + dir + " exists and is not an empty directory");
        return out;
    }
    const std::string root = hostRoot(session.options);
    sim::LogRecorder& logs = session.device.logs();
    out.success = host::captureHost(root, dir, [&logs](const std::string& line, platform::LineKind kind) {
        logs.add(sim::LogLine{"host", -1, "error", line, kind});
    });
    out.result = pv::Dictionary({{"directory", pv::String(dir)}, {"root", pv::String(root)}});
    return out;
}

}  // namespace tools
