// The stand-ins: what a platform service answers on a device that does not
// have it. Each fails every call the way its interface fails (finds nothing,
// answers none, stores nothing, drops lines), so that a caller takes its
// ordinary failure path. Only the clock, the host and the process information
// answer from the machine itself. Which class stands in for which service is
// said once, in platform/services.def.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/machine_clock.hpp"
#include "platform/platform.hpp"

namespace platform {
namespace {

// A device without an I/O registry: nothing is found, nothing can be opened,
// and every call reports that the service is not supported.
void clear(std::size_t* size) {
    if (size != nullptr) *size = 0;
}

void clear(std::uint32_t* count) {
    if (count != nullptr) *count = 0;
}

class NoRegistry final : public Registry {
public:
    pv::Value serviceMatching(std::string_view) override { return {}; }
    pv::Value serviceNameMatching(std::string_view) override { return {}; }
    Handle getMatchingService(const pv::Value&) override { return 0; }
    Status getMatchingServices(const pv::Value&, Handle& iterator) override {
        iterator = 0;
        return kErrorUnsupported;
    }
    Status createIterator(std::string_view, bool, Handle& iterator) override {
        iterator = 0;
        return kErrorUnsupported;
    }
    Handle iteratorNext(Handle) override { return 0; }
    bool iteratorIsValid(Handle) override { return false; }
    void iteratorReset(Handle) override {}
    pv::Value copyProperty(Handle, std::string_view) override { return {}; }
    pv::Value searchProperty(Handle, std::string_view, std::string_view, bool) override { return {}; }
    std::string className(Handle) override { return {}; }
    std::string nodeName(Handle) override { return {}; }
    Status release(Handle) override { return kErrorUnsupported; }
    Status open(Handle, std::uint32_t, Handle& connection) override {
        connection = 0;
        return kErrorUnsupported;
    }
    Status close(Handle) override { return kErrorUnsupported; }
    Status callStructMethod(Handle, std::uint32_t, std::span<const std::uint8_t>, void*,
                            std::size_t* outputSize) override {
        clear(outputSize);
        return kErrorUnsupported;
    }
    Status callScalarMethod(Handle, std::uint32_t, std::span<const std::uint64_t>, std::uint64_t*,
                            std::uint32_t* outputCount) override {
        clear(outputCount);
        return kErrorUnsupported;
    }
    Status callMethod(Handle, std::uint32_t, std::span<const std::uint64_t>, std::span<const std::uint8_t>,
                      std::uint64_t*, std::uint32_t* scalarOutputCount, void*, std::size_t* structOutputSize) override {
        clear(scalarOutputCount);
        clear(structOutputSize);
        return kErrorUnsupported;
    }
};

// Device answers, preferences, logs, console and host for a platform that has
// none of its own.
class NoAnswers final : public Answers {
public:
    pv::Value copyAnswer(std::string_view) override { return {}; }
    bool boolAnswer(std::string_view) override { return false; }
    std::int64_t int64Answer(std::string_view, std::int64_t defaultValue) override { return defaultValue; }
};

class NoPreferences final : public Preferences {
public:
    pv::Value copyValue(std::string_view, std::string_view) override { return {}; }
    bool setValue(std::string_view, const pv::Value&, std::string_view) override { return false; }
    bool synchronize(std::string_view) override { return false; }
    std::string currentApplicationDomain() override { return {}; }
};

class DroppedDiagnosticsLog final : public DiagnosticsLog {
public:
    void write(int, DiagLevel, std::string_view) override {}
};

class DroppedSystemLog final : public SystemLog {
public:
    void write(SysLevel, std::string_view, LineKind) override {}
};

class DroppedConsole final : public Console {
public:
    void out(std::string_view) override {}
    void err(std::string_view, LineKind) override {}
};

class SystemTemporaryHost final : public Host {
public:
    std::string temporaryDirectory() override {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        return ec ? std::string("/tmp") : dir.string();
    }
};

// Accessibility settings for a platform that has none: everything off.
class NoAccessibility final : public Accessibility {
public:
    int voiceOverState() override { return 0; }
};

// Activation for a platform that has no such service: no record.
class NoActivation final : public Activation {
public:
    pv::Value copyActivationRecord(pv::Value&) override { return {}; }
};

// Analytics for a platform that has no such service: nothing is sent.
class NoAnalytics final : public Analytics {
public:
    bool sendEventLazilyAvailable() override { return false; }
    bool isEventUsed(std::string_view) override { return false; }
    bool sendEventLazily(std::string_view, std::function<pv::Value()>) override { return false; }
};

// An archive builder for a platform without one: every archive it makes
// refuses every file and writes nothing, saying so in its error text.
class NoArchive final : public Archive {
public:
    diag::Status addFile(const std::string& path) override {
        return diag::Status::described(diag::Reason::Unsupported, {},
                                       "cannot add \"" + path + "\": no archive service on this device");
    }
    diag::Result<std::string> writeTempFile(std::string_view, const std::string& directory, std::string_view) override {
        return diag::Status::described(
            diag::Reason::Unsupported, {},
            "cannot write an archive in \"" + directory + "\": no archive service on this device");
    }
};

class NoArchiveBuilder final : public ArchiveBuilder {
public:
    std::unique_ptr<Archive> create() override { return std::make_unique<NoArchive>(); }
};

// The audio session of a platform that has none: no shared instance.
class NoAudioSession final : public AudioSessionService {
public:
    std::shared_ptr<AudioSession> sharedInstance() override { return nullptr; }
};

// The AV output interface of a platform that has none: no location is known
// and no reference can be made.
class NoAVOutput final : public AVOutput {
public:
    std::optional<std::string> locationString(std::uint32_t) override { return std::nullopt; }
    AVServiceRef createServiceRef(Handle) override { return 0; }
    pv::Value copyProperty(AVServiceRef, std::string_view) override { return {}; }
    void release(AVServiceRef) override {}
};

// Bundle information of a platform that has none: no values.
class NoBundleInformation final : public BundleInformation {
public:
    pv::Value copyInfoValue(std::string_view) override { return {}; }
};

// The clock stands in as the machine's own clock, boot time and time zone
// (MachineClock, platform/machine_clock.hpp).

// Crash-report support for a platform that has none: nothing is submitted,
// no identifier is known and no log is kept.
class NoCrashReporter final : public CrashReporter {
public:
    bool isDiagnosticSubmissionAllowed() override { return false; }
    pv::Value copySystemIdentifier(int) override { return {}; }
    pv::Value copyHardwareModel() override { return {}; }
    pv::Value copyOSVersion() override { return {}; }
    pv::Value copyNewIncidentIdentifier() override { return {}; }
    bool writeStructuredData(std::uint32_t, const pv::Value&) override { return false; }
    bool writeLogForSubmission(std::string_view, std::string_view, const pv::Value&,
                               const SubmissionLogWriter&) override {
        return false;
    }
};

// The shared date formatter of a platform that has none: no layouts.
class NoSharedDateFormatter final : public SharedDateFormatter {
public:
    std::shared_ptr<DateFormatter> formatterWithType(int) override { return nullptr; }
};

// Device information for a platform that has no such service: no answers.
class NoDeviceInformation final : public DeviceInformation {
public:
    pv::Value copyOperatingSystemVersion() override { return {}; }
};

// The display service of a platform that has none: no main display.
class NoDisplayService final : public DisplayService {
public:
    std::shared_ptr<Display> mainDisplay() override { return nullptr; }
};

// The dynamic library loader for a platform that has none: nothing loads.
class NoDynamicLibraryLoader final : public DynamicLibraryLoader {
public:
    std::shared_ptr<DynamicLibrary> load(std::span<const std::string_view>) override { return nullptr; }
    std::string lastError() override { return "no dynamic library loader on this device"; }
};

// Item attributes for a platform that cannot read them.
class NoFileAttributes final : public FileAttributes {
public:
    std::optional<double> creationDate(std::string_view) override { return std::nullopt; }
};

// File-system statistics for a platform that has no such service.
class NoFileSystem final : public FileSystem {
public:
    bool statistics(const std::string&, FileSystemStatistics&) override { return false; }
};

// The framebuffer service of a platform that has none: no main display.
class NoFramebuffer final : public Framebuffer {
public:
    FramebufferRef mainDisplay() override { return 0; }
    std::optional<CanvasSize> canvasSize(FramebufferRef) override { return std::nullopt; }
};

// The log collector of a platform that has none: no latest user log.
class NoGeneralLogCollector final : public GeneralLogCollector {
public:
    std::optional<UserLogRecord> latestUserLog() override { return std::nullopt; }
};

// The HID event system for a platform that has none: no client can be made.
class NoHIDEventSystem final : public HIDEventSystem {
public:
    Handle createClient() override { return 0; }
    void setMatching(Handle, const pv::Value&) override {}
    Handle copyServices(Handle) override { return 0; }
    std::size_t serviceCount(Handle) override { return 0; }
    Handle serviceAt(Handle, std::size_t) override { return 0; }
    pv::Value copyServiceProperty(Handle, std::string_view) override { return {}; }
    Handle copyServiceEvent(Handle, std::int64_t) override { return 0; }
    double eventFloatValue(Handle, std::uint32_t) override { return 0.0; }
    void release(Handle) override {}
};

// The installed-version record of a platform that has none.
class NoInstalledVersion final : public InstalledVersion {
public:
    pv::Value copyVersionRecord() override { return {}; }
};

// Kernel settings of a platform that has none: every name is unknown.
class NoKernelSettings final : public KernelSettings {
public:
    bool readByName(std::string_view, std::span<std::uint8_t>, std::size_t&) override { return false; }
};

// Key attestation for a platform that has no such service: no keys.
class NoKeyAttestation final : public KeyAttestation {
public:
    std::unique_ptr<AttestationKey> copyKey(int, pv::Value& error) override {
        error = pv::String("key attestation is not available");
        return nullptr;
    }
};

// The main queue of a platform that has none: nothing runs on it.
class NoMainQueue final : public MainQueue {
public:
    bool isMainQueue() override { return false; }
    bool runSync(const std::function<void()>&) override { return false; }
};

// Persistent identifiers for a platform that has no provider: none.
class NoPersistentIdentifiers final : public PersistentIdentifiers {
public:
    pv::Value copyIdentifier(int) override { return {}; }
};

// Playback settings of a platform that has none: nothing can be read.
class NoPlaybackSettings final : public PlaybackSettings {
public:
    std::optional<std::int64_t> audioOutputFormat() override { return std::nullopt; }
};

// The running process itself, for a platform that does not say otherwise.
class MachineProcessInfo final : public ProcessInfo {
public:
    std::string processName() override {
        const char* name = program_invocation_short_name;
        return name ? std::string(name) : std::string();
    }
    int processIdentifier() override { return static_cast<int>(::getpid()); }
};

// Purgeable space for a platform that has no such service.
class NoPurgeableSpace final : public PurgeableSpace {
public:
    bool itemizedPurgeableSpaceAvailable() override { return false; }
    pv::Value copyItemizedPurgeableSpace(const pv::Value&) override { return {}; }
};

// Stack snapshots for a platform that cannot take them.
class NoStackSnapshot final : public StackSnapshot {
public:
    std::unique_ptr<StackSnapshotConfig> createConfig() override { return nullptr; }
};

// The system-information call of a platform that has none: every name fails.
class NoSystemInformation final : public SystemInformation {
public:
    bool read(std::span<const int>, std::span<std::uint8_t>, std::size_t&) override { return false; }
};

}  // namespace

#define DIAG_PLATFORM_SERVICE(Type, member, StandIn) \
    Type& Type::standIn() {                          \
        static StandIn instance;                     \
        return instance;                             \
    }
#include "platform/services.def"
#undef DIAG_PLATFORM_SERVICE

}  // namespace platform
