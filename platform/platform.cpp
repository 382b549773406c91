#include "platform/platform.hpp"

#include <mutex>
#include <utility>

#include "platform/stand_ins.hpp"

namespace platform {
namespace {

std::mutex& currentMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Platform>& currentSlot() {
    static std::shared_ptr<Platform> slot;
    return slot;
}

// The accessors hand out references. Each thread keeps the last service it
// was given alive, so that a reference stays usable even when another thread
// installs a new platform while it is being used.
template <typename Service>
Service& pinned(std::shared_ptr<Service> Platform::*member, Service& (*standIn)()) {
    thread_local std::shared_ptr<Service> pin;
    std::shared_ptr<Platform> p = current();
    pin = p ? (*p).*member : nullptr;
    return pin ? *pin : standIn();
}

}  // namespace

void setCurrent(std::shared_ptr<Platform> p) {
    std::shared_ptr<Platform> previous;
    {
        std::lock_guard lock(currentMutex());
        previous = std::exchange(currentSlot(), std::move(p));
    }
    // The old platform is let go outside the lock: its services may log while
    // they shut down.
}

std::shared_ptr<Platform> current() {
    std::lock_guard lock(currentMutex());
    return currentSlot();
}

Registry& registry() { return pinned(&Platform::registry, &standin::registry); }
Answers& answers() { return pinned(&Platform::answers, &standin::answers); }
Preferences& preferences() { return pinned(&Platform::preferences, &standin::preferences); }
DiagnosticsLog& diagnosticsLog() { return pinned(&Platform::diagnosticsLog, &standin::diagnosticsLog); }
SystemLog& systemLog() { return pinned(&Platform::systemLog, &standin::systemLog); }
Console& console() { return pinned(&Platform::console, &standin::console); }
Clock& clock() { return pinned(&Platform::clock, &standin::clock); }
ArchiveBuilder& archiveBuilder() { return pinned(&Platform::archiveBuilder, &standin::archiveBuilder); }
Host& host() { return pinned(&Platform::host, &standin::host); }
PurgeableSpace& purgeableSpace() { return pinned(&Platform::purgeableSpace, &standin::purgeableSpace); }
StackSnapshot& stackSnapshot() { return pinned(&Platform::stackSnapshot, &standin::stackSnapshot); }
FileSystem& fileSystem() { return pinned(&Platform::fileSystem, &standin::fileSystem); }
DisplayService& displayService() { return pinned(&Platform::displayService, &standin::displayService); }
AudioSessionService& audioSession() { return pinned(&Platform::audioSession, &standin::audioSession); }
PlaybackSettings& playbackSettings() { return pinned(&Platform::playbackSettings, &standin::playbackSettings); }
AVOutput& avOutput() { return pinned(&Platform::avOutput, &standin::avOutput); }
Framebuffer& framebuffer() { return pinned(&Platform::framebuffer, &standin::framebuffer); }
HIDEventSystem& hidEventSystem() { return pinned(&Platform::hidEventSystem, &standin::hidEventSystem); }
DynamicLibraryLoader& dynamicLibraryLoader() {
    return pinned(&Platform::dynamicLibraryLoader, &standin::dynamicLibraryLoader);
}
Activation& activation() { return pinned(&Platform::activation, &standin::activation); }
KeyAttestation& keyAttestation() { return pinned(&Platform::keyAttestation, &standin::keyAttestation); }
Accessibility& accessibility() { return pinned(&Platform::accessibility, &standin::accessibility); }
PersistentIdentifiers& persistentIdentifiers() { return pinned(&Platform::persistentIdentifiers, &standin::persistentIdentifiers); }
DeviceInformation& deviceInformation() { return pinned(&Platform::deviceInformation, &standin::deviceInformation); }
MainQueue& mainQueue() { return pinned(&Platform::mainQueue, &standin::mainQueue); }
InstalledVersion& installedVersion() { return pinned(&Platform::installedVersion, &standin::installedVersion); }
BundleInformation& bundleInformation() { return pinned(&Platform::bundleInformation, &standin::bundleInformation); }
GeneralLogCollector& generalLogCollector() { return pinned(&Platform::generalLogCollector, &standin::generalLogCollector); }
SharedDateFormatter& sharedDateFormatter() { return pinned(&Platform::sharedDateFormatter, &standin::sharedDateFormatter); }
FileAttributes& fileAttributes() { return pinned(&Platform::fileAttributes, &standin::fileAttributes); }
SystemInformation& systemInformation() { return pinned(&Platform::systemInformation, &standin::systemInformation); }
CrashReporter& crashReporter() { return pinned(&Platform::crashReporter, &standin::crashReporter); }

}  // namespace platform
