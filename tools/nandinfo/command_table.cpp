/*
 * Declares the command line of nandinfo as constant data: each subcommand is a row with its name,
 * help, example and handler, and with its options where it takes some. The rows point into option
 * arrays, which in turn point into the lists of accepted words, so each list stands before the
 * array that uses it and nothing is built at run time. A handler then looks its arguments up by
 * the names written here, as runCapture does with "DIR", so a name changed on one side alone
 * breaks the lookup. The rest of the program reaches the table through one accessor that returns a
 * view.
 */
#include "tools/nandinfo/commands.hpp"

namespace tools {
namespace {

// The kinds match buffers that capture saves: ftl-stats.bin, the msp-N.bin files and
// legacy-stats.bin. The first and last answer the same statistics command, so the user has to say
// which decoder to apply.
constexpr std::string_view kDecodeKinds[] = {"ftl", "msp", "legacy"};
constexpr OptionDescriptor kDecodeOptions[] = {
    {.name = "KIND",
     .help = "The buffer's format: ftl (statistics), msp (MSP statistics) or legacy (statistics, legacy decoder)",
     .kind = OptionKind::positional,
     .choices = kDecodeKinds},
    {.name = "FILE", .help = "The buffer's bytes", .kind = OptionKind::positional},
};

constexpr OptionDescriptor kSnapshotOptions[] = {
    {.name = "FILE", .help = "The snapshot buffer's bytes", .kind = OptionKind::positional},
    {.name = "--header",
     .help = "The snapshot header whose field table lays the records out; without it they are the fixed "
             "layout of 252 bytes",
     .kind = OptionKind::value},
};

// A list read from a file has no controller to ask, so the chip, the maker and the bus count are
// all required. By the layout in the help, two buses take 2 * 4096 + 2 * 32 = 8256 bytes, with the
// second bus's record starting at 8224. The manufacturer id is not marked as an integer because it
// is hexadecimal text: 4582603a5700 contains a letter.
constexpr OptionDescriptor kTelemetryOptions[] = {
    {.name = "FILE",
     .help = "The telemetry list's bytes: a 4096-byte counter block per bus, then a 32-byte record per bus",
     .kind = OptionKind::positional},
    {.name = "--chip-id",
     .help = "The controller's chip id: S3E or S4E name their families, any other id reads the counters by "
             "the manufacturer",
     .kind = OptionKind::value,
     .required = true},
    {.name = "--manufacturer-id",
     .help = "The NAND maker's identifier in hexadecimal (e.g. 4582603a5700)",
     .kind = OptionKind::value,
     .required = true},
    {.name = "--num-bus",
     .help = "How many flash buses the list holds",
     .kind = OptionKind::value,
     .integer = true,
     .required = true},
};

constexpr std::string_view kEanCounters[] = {"image-size", "update-count"};
// The counter comes before the image, as in "ean update-count ifw1". CODE has no choices list, so
// the codes in its help are information and this table does not restrict the word to them.
constexpr OptionDescriptor kEanOptions[] = {
    {.name = "COUNTER",
     .help = "Which counter of the image: image-size or update-count",
     .kind = OptionKind::positional,
     .choices = kEanCounters},
    {.name = "CODE",
     .help = "The image's four-character code (dBIC, dLTH, ifw1, dCfg, fCfg, nefw, LPEM)",
     .kind = OptionKind::positional},
};

// Kept apart from the decode kinds although two words are shared: here the third is "stats", there
// it is "legacy".
constexpr std::string_view kWhitelistedKinds[] = {"ftl", "msp", "stats"};
constexpr OptionDescriptor kWhitelistedOptions[] = {
    {.name = "KIND",
     .help = "Which counters: ftl (FTL counters and derived fields), msp (per MSP) or stats (storage statistics)",
     .kind = OptionKind::positional,
     .choices = kWhitelistedKinds},
    {.name = "--round",
     .help = "Round each value to its whitelisted number of significant digits",
     .kind = OptionKind::flag},
};

constexpr std::string_view kAudiences[] = {"service", "lab", "ota"};
// The default is plain text like a typed value, so it has to remain one of the words in
// kAudiences.
constexpr OptionDescriptor kHealthOptions[] = {
    {.name = "--audience",
     .help = "Who the summary is for: service (the storage reporter's), lab or ota (software update)",
     .kind = OptionKind::value,
     .choices = kAudiences,
     .defaultValue = "service"},
};

// The default is text as well, and runCollect turns it into a number. The integer mark does not
// bound the value: runCollect itself accepts only the signed 32-bit range, so 2147483647 passes
// and 2147483648 is bad usage. The bits combine, so 3 asks for both behaviours.
constexpr OptionDescriptor kCollectOptions[] = {
    {.name = "--options",
     .help = "Bit 0 (1): on an analytics day also send the FTL events and the legacy views; bit 1 (2): "
             "testing, send every event family whatever the day",
     .kind = OptionKind::value,
     .defaultValue = "0",
     .integer = true},
};

constexpr OptionDescriptor kDumpLogOptions[] = {
    {.name = "--flag",
     .help = "Ask the controller for its option lists (request flag bit 1)",
     .kind = OptionKind::flag},
};

// Written as an option but required, so the destination is always spelled out, even when it is
// "-".
constexpr OptionDescriptor kReportOptions[] = {
    {.name = "--html",
     .help = "Write the report to this file (or \"-\": standard output) as one self-contained HTML page",
     .kind = OptionKind::value,
     .required = true},
};

// runCaptureHost takes a path that does not exist yet or an empty directory; a plain file or a
// directory with contents is bad usage.
constexpr OptionDescriptor kCaptureHostOptions[] = {
    {.name = "DIR",
     .help = "A new or empty directory to copy the machine's files into",
     .kind = OptionKind::positional},
};

// The same rule for DIR as in capture-host, checked separately in runCapture before the controller
// is asked anything.
constexpr OptionDescriptor kCaptureOptions[] = {
    {.name = "DIR",
     .help = "A new or empty directory for the buffers and manifest.json",
     .kind = OptionKind::positional},
};

constexpr std::string_view kShells[] = {"bash", "zsh"};
constexpr OptionDescriptor kCompletionOptions[] = {
    {.name = "SHELL", .help = "The shell: bash or zsh", .kind = OptionKind::positional, .choices = kShells},
};

// Designated initializers must follow the order in which the struct declares its members, so a new
// row keeps the sequence name, help, example, options, run, headline. Rows such as info and
// vm-freezer leave options out and get the member's default, and health alone sets a headline.
constexpr Command kCommands[] = {
    {.name = "health",
     .help = "Health summary of the flash storage and its verdict (exit 0 good, 3 worn, 4 failing, 5 unknown)",
     .example = "nandinfo health --audience lab",
     .options = kHealthOptions,
     .run = runHealth,
     .headline = healthHeadline},
    {.name = "info",
     .help = "The legacy NAND info dictionary (exit 1 when the statistics cannot be read)",
     .example = "nandinfo info",
     .run = runInfo},
    {.name = "decode",
     .help = "Decode a counter buffer from a file (no device needed)",
     .example = "nandinfo decode ftl stats.bin",
     .options = kDecodeOptions,
     .run = runDecode},
    {.name = "snapshot",
     .help = "Performance snapshots as text, from a buffer file and optionally its header (no device needed)",
     .example = "nandinfo snapshot snapshot.bin --header snapshot-header.bin",
     .options = kSnapshotOptions,
     .run = runSnapshot},
    {.name = "telemetry",
     .help = "Decode a telemetry list from a file: one dictionary of read-path counters per bus (no device needed)",
     .example = "nandinfo telemetry telemetry.bin --chip-id S4E --manufacturer-id 4582603a5700 --num-bus 2",
     .options = kTelemetryOptions,
     .run = runTelemetry},
    {.name = "ean",
     .help = "Size or update count of one firmware image",
     .example = "nandinfo ean update-count ifw1",
     .options = kEanOptions,
     .run = runEan},
    {.name = "whitelisted",
     .help = "Whitelisted counters, optionally rounded to significant digits",
     .example = "nandinfo whitelisted msp --round",
     .options = kWhitelistedOptions,
     .run = runWhitelisted},
    {.name = "content-deletion",
     .help = "Whether the controller recommends deleting content to free flash space",
     .example = "nandinfo content-deletion",
     .run = runContentDeletion},
    {.name = "vm-freezer",
     .help = "Bytes the kernel's swap-out thread has written, from a stack snapshot",
     .example = "nandinfo vm-freezer",
     .run = runVMFreezer},
    {.name = "dump-log",
     .help = "Write the structured storage log: validity, telemetry and defects lists (exit 1 when a list fails)",
     .example = "nandinfo dump-log",
     .options = kDumpLogOptions,
     .run = runDumpLog},
    {.name = "report",
     .help = "Health report as one HTML page: verdict, FTL histograms as charts, MSP counters (exit status as for "
             "health)",
     .example = "nandinfo report --html report.html",
     .options = kReportOptions,
     .run = runReport},
    {.name = "capture-host",
     .help = "Copy the files the host platform reads from this machine (or --root) into DIR, for --device host "
             "--root DIR",
     .example = "nandinfo capture-host captured-machine",
     .options = kCaptureHostOptions,
     .run = runCaptureHost},
    {.name = "collect",
     .help = "Periodic collection: the legacy dictionary on an aggregation day, the analytics payloads sent on an "
             "analytics day",
     .example = "nandinfo collect --options 1",
     .options = kCollectOptions,
     .run = runCollect},
    {.name = "capture",
     .help = "Save what the controller answers, as the library fetches it, into DIR with manifest.json (decode, "
             "snapshot and telemetry read the files; a profile can replay them)",
     .example = "nandinfo capture captured",
     .options = kCaptureOptions,
     .run = runCapture},
    {.name = "completion",
     .help = "Print the shell completion script (source it, or install it as the shell's completion)",
     .example = "nandinfo completion bash > ~/.local/share/bash-completion/completions/nandinfo",
     .options = kCompletionOptions,
     .run = runCompletion},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run and callers need not
// copy it. Its length comes from the array, so a new row needs no count changed here.
std::span<const Command> nandinfoCommands() { return kCommands; }

}  // namespace tools
