#include "platform/platform.hpp"

#include <mutex>
#include <utility>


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
template <typename Service> Service& pinned(std::shared_ptr<Service> Platform::*member) {
    thread_local std::shared_ptr<Service> pin;
    std::shared_ptr<Platform> p = current();
    pin = p ? (*p).*member : nullptr;
    return pin ? *pin : Service::standIn();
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

Registry& registry() { return pinned(&Platform::registry); }
Answers& answers() { return pinned(&Platform::answers); }
Preferences& preferences() { return pinned(&Platform::preferences); }
DiagnosticsLog& diagnosticsLog() { return pinned(&Platform::diagnosticsLog); }
SystemLog& systemLog() { return pinned(&Platform::systemLog); }
Console& console() { return pinned(&Platform::console); }
Clock& clock() { return pinned(&Platform::clock); }
ArchiveBuilder& archiveBuilder() { return pinned(&Platform::archiveBuilder); }
Host& host() { return pinned(&Platform::host); }
PurgeableSpace& purgeableSpace() { return pinned(&Platform::purgeableSpace); }
StackSnapshot& stackSnapshot() { return pinned(&Platform::stackSnapshot); }
FileSystem& fileSystem() { return pinned(&Platform::fileSystem); }
DisplayService& displayService() { return pinned(&Platform::displayService); }
AudioSessionService& audioSession() { return pinned(&Platform::audioSession); }
PlaybackSettings& playbackSettings() { return pinned(&Platform::playbackSettings); }
AVOutput& avOutput() { return pinned(&Platform::avOutput); }
Framebuffer& framebuffer() { return pinned(&Platform::framebuffer); }
HIDEventSystem& hidEventSystem() { return pinned(&Platform::hidEventSystem); }
DynamicLibraryLoader& dynamicLibraryLoader() { return pinned(&Platform::dynamicLibraryLoader); }
Activation& activation() { return pinned(&Platform::activation); }
KeyAttestation& keyAttestation() { return pinned(&Platform::keyAttestation); }
Accessibility& accessibility() { return pinned(&Platform::accessibility); }
PersistentIdentifiers& persistentIdentifiers() { return pinned(&Platform::persistentIdentifiers); }
DeviceInformation& deviceInformation() { return pinned(&Platform::deviceInformation); }
MainQueue& mainQueue() { return pinned(&Platform::mainQueue); }
InstalledVersion& installedVersion() { return pinned(&Platform::installedVersion); }
BundleInformation& bundleInformation() { return pinned(&Platform::bundleInformation); }
GeneralLogCollector& generalLogCollector() { return pinned(&Platform::generalLogCollector); }
SharedDateFormatter& sharedDateFormatter() { return pinned(&Platform::sharedDateFormatter); }
FileAttributes& fileAttributes() { return pinned(&Platform::fileAttributes); }
SystemInformation& systemInformation() { return pinned(&Platform::systemInformation); }
CrashReporter& crashReporter() { return pinned(&Platform::crashReporter); }
KernelSettings& kernelSettings() { return pinned(&Platform::kernelSettings); }
Analytics& analytics() { return pinned(&Platform::analytics); }
ProcessInfo& processInfo() { return pinned(&Platform::processInfo); }

}  // namespace platform
