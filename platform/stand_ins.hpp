// The services handed out when the current platform lacks one: each finds
// nothing, answers none, stores nothing or drops what it is given, so that a
// caller on a device without the service takes its ordinary failure path.
// Only the clock and the host answer from the machine itself, because every
// device has a time and a temporary directory.
#pragma once

#include "platform/accessibility.hpp"
#include "platform/activation.hpp"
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
#include "platform/key_attestation.hpp"
#include "platform/logs.hpp"
#include "platform/main_queue.hpp"
#include "platform/persistent_identifiers.hpp"
#include "platform/playback_settings.hpp"
#include "platform/preferences.hpp"
#include "platform/purgeable.hpp"
#include "platform/registry.hpp"
#include "platform/stack_snapshot.hpp"
#include "platform/system_information.hpp"

namespace platform::standin {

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

}  // namespace platform::standin
