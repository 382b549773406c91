#include "tools/common/tool_runner.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "platform/host/host_device.hpp"
#include "platform/platform.hpp"
#include "platform/safe_files.hpp"
#include "platform/sim/sim_analytics.hpp"
#include "platform/sim/profile.hpp"
#include "pv/json.hpp"
#include "tools/common/build_info.hpp"
#include "tools/common/csv_output.hpp"
#include "tools/common/json_output.hpp"
#include "tools/common/log_sink.hpp"
#include "tools/common/state_dir.hpp"
#include "synthetic/synthetic_buffers.hpp"
#include "tools/common/text_output.hpp"
#include "tools/common/tool_app.hpp"
#include "tools/common/usage_hints.hpp"

namespace tools {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The device's services stay current only while the device lives.
struct InstalledPlatform {
    explicit InstalledPlatform(sim::Device& device) { device.install(); }
    ~InstalledPlatform() { platform::setCurrent(nullptr); }
    InstalledPlatform(const InstalledPlatform&) = delete;
    InstalledPlatform& operator=(const InstalledPlatform&) = delete;
};

std::string oneLine(std::string_view text) {
    std::string out(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

// The --log file, appended to: a regular file, or a terminal or other
// character device. Opened without blocking, so a named pipe nobody reads
// is refused rather than waited on.
diag::Result<FilePtr> openLogFile(const std::string& path) {
    const auto notForALog = [](mode_t mode) {
        return diag::Status::described(
            diag::Reason::BadInput, {},
            "is " + platform::files::describeFileType(mode) + ", not a file a log can go to");
    };
    const auto failedCall = [](int err) {
        return diag::Status::described(diag::Reason::Failed, {}, std::strerror(err));
    };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notForALog(st.st_mode);
        return failedCall(err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        ::close(fd);
        return notForALog(st.st_mode);
    }
    // Writes to a terminal may wait; only the open had to be kept from it.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "a");
    if (file == nullptr) {
        const int err = errno;
        ::close(fd);
        return failedCall(err);
    }
    return FilePtr(file);
}

void printError(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

ToolRunner::ToolRunner(ToolIdentity tool, const std::string& description)
    : tool_(tool), app_(std::make_unique<ToolApp>(description, std::string(tool.name))) {
    addCommonOptions(*app_, options_);
    // The text ends with a line end of its own; the parser adds one more.
    std::string version = versionText(tool_);
    version.pop_back();
    app_->set_version_flag("--version", version, "Print the tool's name, version, commit and compiler and exit");
    // Options of the tool may follow its command: they fall through to here.
    app_->fallthrough();
    // Words the parser does not know are judged after parsing, where the
    // nearest option or command can be named.
    app_->allow_extras();
}

ToolRunner::~ToolRunner() = default;

std::string versionText(const ToolIdentity& tool) {
    return std::string(tool.name) + " " + std::string(tool.version) + "\ncommit " + std::string(kBuildCommit) +
           "\ncompiler " + std::string(kBuildCompiler) + "\n";
}

std::string ToolRunner::usageLine(std::string_view what) const {
    return std::string(tool_.name) + ": " + oneLine(what);
}

std::optional<int> ToolRunner::parse(int argc, const char* const* argv, const Validate& validate, std::ostream& out,
                                     std::ostream& err) {
    try {
        app_->parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app_->exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app_->exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app_->exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        err << usageLine(std::string(e.what()) + " (see --help)") << '\n';
        return kExitUsage;
    }
    if (const diag::Status unknown = checkUnknownOption(*app_); !unknown.ok()) {
        err << usageLine(unknown.message()) << '\n';
        return kExitUsage;
    }
    if (app_->get_subcommands({}).empty()) {
        // A tool without commands has no use for a word nothing took.
        if (const std::vector<std::string> extras = leftOverWords(*app_); !extras.empty()) {
            err << usageLine("unexpected argument '" + extras.front() + "'") << '\n';
            return kExitUsage;
        }
    }
    if (validate) {
        if (const diag::Status usage = validate(); !usage.ok()) {
            err << usageLine(usage.message()) << '\n';
            return kExitUsage;
        }
    }
    // An empty value given on purpose (--state "", a variable that was not
    // set) would otherwise quietly mean the default.
    for (const char* name : {"--device", "--state", "--tmp", "--now", "--log", "--root"}) {
        const CLI::Option* option = app_->get_option_no_throw(name);
        if (option != nullptr && option->count() > 0 && option->as<std::string>().empty()) {
            err << usageLine(std::string(name) + ": the value is empty") << '\n';
            return kExitUsage;
        }
    }
    if (!options_.root.empty()) {
        if (options_.device != kHostDevice && !capturesHost_) {
            err << usageLine("--root reads a machine's tree and needs --device host") << '\n';
            return kExitUsage;
        }
        std::error_code ec;
        if (!std::filesystem::is_directory(options_.root, ec)) {
            err << usageLine("--root: not a directory: " + options_.root) << '\n';
            return kExitUsage;
        }
    }
    if (options_.json && !options_.format.empty() && options_.format != "json") {
        err << usageLine("-j and --format " + options_.format + " do not go together") << '\n';
        return kExitUsage;
    }
    if (options_.json) options_.format = "json";
    if (const diag::Result<Verbosity> verbosity = resolveVerbosity(options_, std::getenv(kVerboseVariable))) {
        verbosity_ = *verbosity;
    } else {
        err << usageLine(verbosity.status().message()) << '\n';
        return kExitUsage;
    }
    if (!options_.now.empty()) {
        double seconds = 0;
        const std::string_view now = options_.now;
        const bool spaced = now.find_first_of(" \t\r\n\v\f") != std::string_view::npos;
        if (spaced || !pv::parseIsoDate(options_.now, seconds)) {
            // Quoted, so that white space around the date can be seen.
            err << usageLine("--now: not an ISO-8601 date: \"" + options_.now + "\"" +
                             (spaced ? " (it holds white space)" : ""))
                << '\n';
            return kExitUsage;
        }
        now_ = seconds;
    }
    return std::nullopt;
}

int ToolRunner::execute(const Run& run) {
    std::string stateDir = options_.stateDir;
    if (stateDir.empty()) {
        const auto fallback = defaultStateDir(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
        if (!fallback) {
            printError(usageLine("no state directory: set --state, XDG_STATE_HOME or HOME"));
            return kExitUsage;
        }
        stateDir = *fallback;
    }
    if (const diag::Status made = ensureDirectory(stateDir); !made) {
        printError(usageLine("--state: " + made.message()));
        return kExitUsage;
    }

    // A write past a file-size limit fails with EFBIG and is reported like
    // any other failed write, instead of killing the tool.
    std::signal(SIGXFSZ, SIG_IGN);

    FilePtr logFile;
    if (!options_.logFile.empty()) {
        diag::Result<FilePtr> opened = openLogFile(options_.logFile);
        if (!opened) {
            printError(usageLine("--log: " + options_.logFile + ": " + opened.status().message()));
            return kExitUsage;
        }
        logFile = std::move(*opened);
    }
    auto sink = std::make_shared<LogSink>(stderr, verbosity_, logFile.get());
    const auto fail = [&](std::string_view line) { sink->writeToolLine(line, LineRank::error); };
    Warnings warnings(std::string(tool_.name),
                      [&](const std::string& line) { sink->writeToolLine(line, LineRank::warning); });

    sim::DeviceOptions deviceOptions;
    deviceOptions.stateDir = stateDir;
    deviceOptions.tmpDir = options_.tmpDir;
    deviceOptions.processName = std::string(tool_.name);
    // Profiles, the default device's among them, may name synthetic buffers.
    synthetic::installSyntheticBufferGenerators();
    sim::ProfileResult loaded = [&] {
        if (options_.device == kHostDevice) {
            return host::loadHostDevice(host::HostOptions{hostRoot(options_)}, deviceOptions);
        }
        if (options_.device.empty()) return sim::loadDefaultProfile(deviceOptions);
        return sim::loadProfileFile(options_.device, deviceOptions);
    }();
    if (!loaded || *loaded == nullptr) {
        const diag::Status why = loaded.status();
        const bool said = !why.what().empty() || !why.detail().empty();
        fail(oneLine(said ? why.message() : options_.device + ": cannot load the device"));
        return kExitUsage;
    }
    sim::Device& device = **loaded;
    // The tools print lines as they come; keeping them as well would only
    // grow with the run.
    device.logs().record = false;
    // Lines of the loading itself (the host platform's unreadable files) come first.
    for (const sim::LogLine& line : device.logs().lines()) sink->write(line);
    device.logs().clear();
    device.logs().sink = [sink](const sim::LogLine& line) { sink->write(line); };
    if (now_) device.setNow(*now_);

    int code = kExitFailure;
    bool lostWrites = false;
    try {
        const InstalledPlatform installed(device);
        Session session{device, options_, warnings, *sink};
        Outcome outcome = run(session);
        // Events held back for later are written now, so that every file the
        // run failed to write is known before the output is made. Each is
        // named once; the library's answers did not say, so the exit status
        // does.
        device.analytics().flush();
        const std::vector<sim::WriteFailure> lost = device.writeFailures();
        for (const sim::WriteFailure& failure : lost) {
            warnings.add("not written: " + failure.path + ": " + failure.reason);
        }
        lostWrites = !lost.empty();
        outcome.warnings = warnings.items();
        if (!outcome.usage.ok()) {
            fail(usageLine(outcome.usage.message()));
            code = kExitUsage;
        } else {
            std::string text;
            if (outcome.output) {
                text = *outcome.output;
            } else {
                switch (resolveFormat(options_.format)) {
                    case OutputFormat::text: text = renderTextOutput(outcome); break;
                    case OutputFormat::csv: text = renderCsvOutput(outcome); break;
                    case OutputFormat::typed: text = renderJsonOutput(tool_, outcome, pv::JsonForm::typed); break;
                    case OutputFormat::json: text = renderJsonOutput(tool_, outcome, pv::JsonForm::json); break;
                }
            }
            std::fwrite(text.data(), 1, text.size(), stdout);
            code = outcome.success ? kExitSuccess : kExitFailure;
            if (outcome.success && outcome.verdictDecidesExit && outcome.health) {
                code = verdictExitCode(judgeHealth(*outcome.health));
            }
        }
    } catch (const std::exception& e) {
        fail(usageLine(std::string("internal error: ") + e.what()));
        code = kExitFailure;
    }
    device.logs().sink = nullptr;
    if (std::fflush(stdout) != 0) code = kExitFailure;
    // The log file cannot carry news of its own failure: standard error does.
    if (logFile && (std::fflush(logFile.get()) != 0 || sink->failed())) {
        printError(usageLine("warning: not written: " + options_.logFile + ": " + sink->failure()));
        lostWrites = true;
    }
    if (lostWrites && code == kExitSuccess) code = kExitFailure;
    return code;
}

int ToolRunner::main(int argc, const char* const* argv, const Validate& validate, const Run& run) {
    if (const auto done = parse(argc, argv, validate, std::cout, std::cerr)) {
        std::cout.flush();
        return *done;
    }
    return execute(run);
}

}  // namespace tools
