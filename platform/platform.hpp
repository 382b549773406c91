// The set of platform services the process runs against. The process has one
// current platform, set by the host program or by a test; the library and the
// reporters reach the platform only through it.
//
// Each service is one member. A later service is added as one more member and
// one more accessor, leaving the others alone. A member left empty is a
// service the device does not have: its accessor hands out the interface's
// standIn(), defined in platform/stand_in_*.cpp, which fails every call (finds
// nothing, answers none, stores nothing, drops lines) so that a caller takes
// its ordinary failure path. Only the clock, the host and the process
// information answer from the machine itself, because every device has a time
// and a temporary directory and every caller is some process.
#pragma once

#include <memory>

#include "platform/accessibility.hpp"
#include "platform/activation.hpp"
#include "platform/analytics.hpp"
#include "platform/answers.hpp"
#include "platform/archive.hpp"
#include "platform/audio_session.hpp"
#include "platform/av_output.hpp"
#include "platform/bundle_information.hpp"
#include "platform/clock.hpp"
#include "platform/crash_reporter.hpp"
#include "platform/date_formatter.hpp"
#include "platform/device_information.hpp"
#include "platform/display_service.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/file_attributes.hpp"
#include "platform/file_system.hpp"
#include "platform/framebuffer.hpp"
#include "platform/general_log_collector.hpp"
#include "platform/hid_event_system.hpp"
#include "platform/host.hpp"
#include "platform/installed_version.hpp"
#include "platform/kernel_settings.hpp"
#include "platform/key_attestation.hpp"
#include "platform/logs.hpp"
#include "platform/main_queue.hpp"
#include "platform/persistent_identifiers.hpp"
#include "platform/playback_settings.hpp"
#include "platform/preferences.hpp"
#include "platform/process_info.hpp"
#include "platform/purgeable.hpp"
#include "platform/registry.hpp"
#include "platform/stack_snapshot.hpp"
#include "platform/system_information.hpp"

namespace platform {

struct Platform {
    std::shared_ptr<Registry> registry;
    std::shared_ptr<Answers> answers;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<DiagnosticsLog> diagnosticsLog;
    std::shared_ptr<SystemLog> systemLog;
    std::shared_ptr<Console> console;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<ArchiveBuilder> archiveBuilder;
    std::shared_ptr<Host> host;
    std::shared_ptr<PurgeableSpace> purgeableSpace;
    std::shared_ptr<StackSnapshot> stackSnapshot;
    std::shared_ptr<FileSystem> fileSystem;
    std::shared_ptr<DisplayService> displayService;
    std::shared_ptr<AudioSessionService> audioSession;
    std::shared_ptr<PlaybackSettings> playbackSettings;
    std::shared_ptr<AVOutput> avOutput;
    std::shared_ptr<Framebuffer> framebuffer;
    std::shared_ptr<HIDEventSystem> hidEventSystem;
    std::shared_ptr<DynamicLibraryLoader> dynamicLibraryLoader;
    std::shared_ptr<Activation> activation;
    std::shared_ptr<KeyAttestation> keyAttestation;
    std::shared_ptr<Accessibility> accessibility;
    std::shared_ptr<PersistentIdentifiers> persistentIdentifiers;
    std::shared_ptr<DeviceInformation> deviceInformation;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<InstalledVersion> installedVersion;
    std::shared_ptr<BundleInformation> bundleInformation;
    std::shared_ptr<GeneralLogCollector> generalLogCollector;
    std::shared_ptr<SharedDateFormatter> sharedDateFormatter;
    std::shared_ptr<FileAttributes> fileAttributes;
    std::shared_ptr<SystemInformation> systemInformation;
    std::shared_ptr<CrashReporter> crashReporter;
    std::shared_ptr<KernelSettings> kernelSettings;
    std::shared_ptr<Analytics> analytics;
    std::shared_ptr<ProcessInfo> processInfo;
};

// Installs the current platform (replacing any earlier one; null uninstalls).
void setCurrent(std::shared_ptr<Platform> p);
std::shared_ptr<Platform> current();

// The current platform's services; never null.
Registry& registry();
Answers& answers();
Preferences& preferences();
DiagnosticsLog& diagnosticsLog();
SystemLog& systemLog();
Console& console();
Clock& clock();
ArchiveBuilder& archiveBuilder();
Host& host();
PurgeableSpace& purgeableSpace();
StackSnapshot& stackSnapshot();
FileSystem& fileSystem();
DisplayService& displayService();
AudioSessionService& audioSession();
PlaybackSettings& playbackSettings();
AVOutput& avOutput();
Framebuffer& framebuffer();
HIDEventSystem& hidEventSystem();
DynamicLibraryLoader& dynamicLibraryLoader();
Activation& activation();
KeyAttestation& keyAttestation();
Accessibility& accessibility();
PersistentIdentifiers& persistentIdentifiers();
DeviceInformation& deviceInformation();
MainQueue& mainQueue();
InstalledVersion& installedVersion();
BundleInformation& bundleInformation();
GeneralLogCollector& generalLogCollector();
SharedDateFormatter& sharedDateFormatter();
FileAttributes& fileAttributes();
SystemInformation& systemInformation();
CrashReporter& crashReporter();
KernelSettings& kernelSettings();
Analytics& analytics();
ProcessInfo& processInfo();

}  // namespace platform
