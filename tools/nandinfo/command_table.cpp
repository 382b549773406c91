#include "tools/nandinfo/commands.hpp"

namespace tools {
namespace {

constexpr std::string_view kDecodeKinds[] = {"ftl", "msp", "legacy"};
constexpr OptionDescriptor kDecodeOptions[] = {
    {"KIND", "The buffer's format: ftl (statistics), msp (MSP statistics) or legacy (statistics, legacy decoder)",
     OptionKind::positional, kDecodeKinds},
    {"FILE", "The buffer's bytes", OptionKind::positional},
};

constexpr OptionDescriptor kSnapshotOptions[] = {
    {"FILE", "The snapshot buffer's bytes", OptionKind::positional},
    {"--header", "The snapshot header whose field table lays the records out; without it they are the fixed "
                 "layout of 252 bytes",
     OptionKind::value},
};

constexpr OptionDescriptor kTelemetryOptions[] = {
    {"FILE", "The telemetry list's bytes: a 4096-byte counter block per bus, then a 32-byte record per bus",
     OptionKind::positional},
    {"--chip-id", "The controller's chip id: S3E or S4E name their families, any other id reads the counters by "
                  "the manufacturer",
     OptionKind::value, {}, {}, false, true},
    {"--manufacturer-id", "The NAND maker's identifier in hexadecimal (e.g. 4582603a5700)", OptionKind::value, {},
     {}, false, true},
    {"--num-bus", "How many flash buses the list holds", OptionKind::value, {}, {}, true, true},
};

constexpr std::string_view kEanCounters[] = {"image-size", "update-count"};
constexpr OptionDescriptor kEanOptions[] = {
    {"COUNTER", "Which counter of the image: image-size or update-count", OptionKind::positional, kEanCounters},
    {"CODE", "The image's four-character code (dBIC, dLTH, ifw1, dCfg, fCfg, nefw, LPEM)", OptionKind::positional},
};

constexpr std::string_view kWhitelistedKinds[] = {"ftl", "msp", "stats"};
constexpr OptionDescriptor kWhitelistedOptions[] = {
    {"KIND", "Which counters: ftl (FTL counters and derived fields), msp (per MSP) or stats (storage statistics)",
     OptionKind::positional, kWhitelistedKinds},
    {"--round", "Round each value to its whitelisted number of significant digits", OptionKind::flag},
};

constexpr std::string_view kAudiences[] = {"service", "lab", "ota"};
constexpr OptionDescriptor kHealthOptions[] = {
    {"--audience", "Who the summary is for: service (the storage reporter's), lab or ota (software update)",
     OptionKind::value, kAudiences, "service"},
};

constexpr OptionDescriptor kCollectOptions[] = {
    {"--options", "Bit 0 (1): on an analytics day also send the FTL events and the legacy views; bit 1 (2): "
                  "testing, send every event family whatever the day",
     OptionKind::value, {}, "0", true},
};

constexpr OptionDescriptor kDumpLogOptions[] = {
    {"--flag", "Ask the controller for its option lists (request flag bit 1)", OptionKind::flag},
};

constexpr OptionDescriptor kReportOptions[] = {
    {"--html", "Write the report to this file (or \"-\": standard output) as one self-contained HTML page",
     OptionKind::value, {}, {}, false,
     true},
};

constexpr OptionDescriptor kCaptureHostOptions[] = {
    {"DIR", "A new or empty directory to copy the machine's files into", OptionKind::positional},
};

constexpr OptionDescriptor kCaptureOptions[] = {
    {"DIR", "A new or empty directory for the buffers and manifest.json", OptionKind::positional},
};

constexpr std::string_view kShells[] = {"bash", "zsh"};
constexpr OptionDescriptor kCompletionOptions[] = {
    {"SHELL", "The shell: bash or zsh", OptionKind::positional, kShells},
};

constexpr Command kCommands[] = {
    {"health", "Health summary of the flash storage and its verdict (exit 0 good, 3 worn, 4 failing, 5 unknown)",
     "nandinfo health --audience lab", kHealthOptions, runHealth,
     healthHeadline},
    {"info", "The legacy NAND info dictionary (exit 1 when the statistics cannot be read)", "nandinfo info", {},
     runInfo},
    {"decode", "Decode a counter buffer from a file (no device needed)", "nandinfo decode ftl stats.bin",
     kDecodeOptions, runDecode},
    {"snapshot", "Performance snapshots as text, from a buffer file and optionally its header (no device needed)",
     "nandinfo snapshot snapshot.bin --header snapshot-header.bin", kSnapshotOptions, runSnapshot},
    {"telemetry",
     "Decode a telemetry list from a file: one dictionary of read-path counters per bus (no device needed)",
     "nandinfo telemetry telemetry.bin --chip-id S4E --manufacturer-id 4582603a5700 --num-bus 2",
     kTelemetryOptions, runTelemetry},
    {"ean", "Size or update count of one firmware image", "nandinfo ean update-count ifw1", kEanOptions, runEan},
    {"whitelisted", "Whitelisted counters, optionally rounded to significant digits",
     "nandinfo whitelisted msp --round", kWhitelistedOptions, runWhitelisted},
    {"content-deletion", "Whether the controller recommends deleting content to free flash space",
     "nandinfo content-deletion", {}, runContentDeletion},
    {"vm-freezer", "Bytes the kernel's swap-out thread has written, from a stack snapshot", "nandinfo vm-freezer",
     {}, runVMFreezer},
    {"dump-log",
     "Write the structured storage log: validity, telemetry and defects lists (exit 1 when a list fails)",
     "nandinfo dump-log", kDumpLogOptions, runDumpLog},
    {"report",
     "Health report as one HTML page: verdict, FTL histograms as charts, MSP counters (exit status as for "
     "health)",
     "nandinfo report --html report.html", kReportOptions, runReport},
    {"capture-host",
     "Copy the files the host platform reads from this machine (or --root) into DIR, for --device host --root DIR",
     "nandinfo capture-host captured-machine", kCaptureHostOptions, runCaptureHost},
    {"collect", "Periodic collection: the legacy dictionary on an aggregation day, the analytics payloads sent on an "
                "analytics day",
     "nandinfo collect --options 1", kCollectOptions, runCollect},
    {"capture",
     "Save what the controller answers, as the library fetches it, into DIR with manifest.json (decode, snapshot "
     "and telemetry read the files; a profile can replay them)",
     "nandinfo capture captured", kCaptureOptions, runCapture},
    {"completion", "Print the shell completion script (source it, or install it as the shell's completion)",
     "nandinfo completion bash > ~/.local/share/bash-completion/completions/nandinfo", kCompletionOptions,
     runCompletion},
};

}  // namespace

std::span<const Command> nandinfoCommands() { return kCommands; }

}  // namespace tools
