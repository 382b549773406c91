/*
 * Builds one shared core that holds every platform service together with its state, and presents
 * it as a platform. Constructing a Device settles the directories, makes the core and points each
 * platform member into it, but nothing becomes current until install() is called. The setters
 * change the clock, answers, preferences or named value tables in the core, and services read
 * those tables through callbacks. Destruction stops the main queue, flushes analytics and then
 * uninstalls, because the core may live on with a holder of the platform.
 */
#include "platform/sim/device.hpp"

#include <filesystem>
#include <system_error>

#include "platform/sim/archive_builder.hpp"
#include "platform/sim/private_directory.hpp"
#include "platform/sim/sim_accessibility.hpp"
#include "platform/sim/sim_activation.hpp"
#include "platform/sim/sim_analytics.hpp"
#include "platform/sim/sim_answers.hpp"
#include "platform/sim/sim_audio_session.hpp"
#include "platform/sim/sim_av_output.hpp"
#include "platform/sim/sim_bundle_information.hpp"
#include "platform/sim/sim_clock.hpp"
#include "platform/sim/sim_crash_reporter.hpp"
#include "platform/sim/sim_date_formatter.hpp"
#include "platform/sim/sim_device_information.hpp"
#include "platform/sim/sim_display.hpp"
#include "platform/sim/sim_dynamic_library.hpp"
#include "platform/sim/sim_file_attributes.hpp"
#include "platform/sim/sim_file_system.hpp"
#include "platform/sim/sim_framebuffer.hpp"
#include "platform/sim/sim_general_log_collector.hpp"
#include "platform/sim/sim_hid_event_system.hpp"
#include "platform/sim/sim_host.hpp"
#include "platform/sim/sim_installed_version.hpp"
#include "platform/sim/sim_kernel_settings.hpp"
#include "platform/sim/sim_key_attestation.hpp"
#include "platform/sim/sim_logs.hpp"
#include "platform/sim/sim_main_queue.hpp"
#include "platform/sim/sim_persistent_identifiers.hpp"
#include "platform/sim/sim_playback_settings.hpp"
#include "platform/sim/sim_preferences.hpp"
#include "platform/sim/sim_process_info.hpp"
#include "platform/sim/sim_purgeable.hpp"
#include "platform/sim/sim_stack_snapshot.hpp"
#include "platform/sim/sim_system_information.hpp"
#include "platform/sim/value_table.hpp"

namespace sim {

namespace {

// Fills in the directories the caller left empty.
DeviceOptions resolved(DeviceOptions options, const PrivateDirectory& owned) {
    // The state directory is settled first because the temporary one is derived from it: "/a"
    // gives "/a/tmp". If there is still no state directory, tmpDir stays empty; without that test
    // it would become "/tmp", outside the device's own directory.
    if (options.stateDir.empty()) options.stateDir = owned.path();
    if (options.tmpDir.empty() && !options.stateDir.empty()) options.tmpDir = options.stateDir + "/tmp";
    return options;
}

}  // namespace

// Everything the services share. The platform's members point into it and
// keep it alive, so a platform that is still current after its Device is gone
// never reaches freed memory. The private state directory goes last.
struct DeviceCore {
    // Members are built in declaration order, so ownedStateDir reads requested.stateDir before the
    // options initializer moves requested away. The callbacks look their value up when called, so
    // a member set after construction is still found. They read kernel and members, which are
    // declared after the services and so are built later and destroyed earlier: a service may keep
    // its callback but must not call it from its constructor or destructor.
    explicit DeviceCore(DeviceOptions requested)
        : ownedStateDir(requested.stateDir.empty() ? PrivateDirectory::create("diagreporter-device")
                                                   : PrivateDirectory()),
          options(resolved(std::move(requested), ownedStateDir)),
          registry(faults),
          answers(faults),
          preferences(faults, writeFailures, options.stateDir, options.processName),
          diagnosticsLog(logs),
          systemLog(logs),
          console(logs),
          archiveBuilder(faults),
          host(options.tmpDir),
          purgeableSpace(faults, [this] { return member("purgeable"); }),
          stackSnapshot(faults, [this] { return member("stackSnapshot"); }),
          fileSystem(faults, [this] { return member("fileSystem"); }),
          displayService(faults, [this] { return member("display"); }),
          audioSession(faults, [this] { return member("audioSession"); }),
          playbackSettings(faults, [this] { return member("playback"); }),
          avOutput(faults, registry),
          framebuffer(faults, [this] { return member("framebuffer"); }),
          hidEventSystem(faults, [this] { return member("hid"); }),
          dynamicLibraryLoader(faults, [this] { return member("wifi"); }),
          activation(faults, [this] { return member("activation"); }),
          keyAttestation(faults, [this] { return member("attestation"); }),
          accessibility([this] { return member("accessibility"); }),
          persistentIdentifiers(faults, [this] { return member("persistentIds"); }),
          deviceInformation(faults, mainQueue, [this] { return member("deviceInfo"); }),
          installedVersion(faults, [this] { return member("installedVersion"); }),
          bundleInformation(faults, [this] { return member("bundle"); }),
          generalLogCollector(faults, [this] { return member("userLog"); }),
          sharedDateFormatter(clock),
          fileAttributes(faults, [this] { return member("fileAttributes"); }),
          systemInformation(faults, clock, [this] { return member("systemInformation"); }),
          crashReporter(
              faults, writeFailures, clock, [this] { return member("crashReporter"); }, options.stateDir),
          kernelSettings(faults, [this](std::string_view name) { return kernel.get(name); }),
          analytics(
              faults, writeFailures, [this] { return member("analytics"); }, options.stateDir),
          processInfo(options.processName, options.processId) {
        // The services are already constructed here, so their constructors cannot count on a
        // caller's directory being there. Taking an error code keeps a file system failure from
        // throwing; the code is dropped, so construction goes on without the directory.
        if (!options.stateDir.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(options.stateDir, ec);
        }
    }

    // Stays the first member: options is initialized from its path, and the directory must outlast
    // the services that were given that path.
    PrivateDirectory ownedStateDir;
    DeviceOptions options;
    FaultInjector faults;
    WriteFailures writeFailures;
    LogRecorder logs;
    // One member per platform service, in the list's order, each named as
    // the platform's member and of the class Sim<Interface>.
#define DIAG_PLATFORM_SERVICE(Type, member, StandIn) Sim##Type member;
#include "platform/services.def"
#undef DIAG_PLATFORM_SERVICE

    pv::Value member(std::string_view name) const { return members.get(name); }

    ValueTable kernel;
    ValueTable members;
};

// Both can outlive the Device: a caller of platform() shares the platform, and each service
// pointer in it shares the core.
struct Device::Impl {
    std::shared_ptr<DeviceCore> core;
    std::shared_ptr<platform::Platform> platform;
};

Device::Device(DeviceOptions options) : impl_(std::make_unique<Impl>()) {
    auto core = std::make_shared<DeviceCore>(std::move(options));
    auto p = std::make_shared<platform::Platform>();
    // Aliasing pointers: each service shares ownership of the whole core.
#define DIAG_PLATFORM_SERVICE(Type, member, StandIn) p->member = std::shared_ptr<platform::Type>(core, &core->member);
#include "platform/services.def"
#undef DIAG_PLATFORM_SERVICE
    impl_->core = std::move(core);
    impl_->platform = std::move(p);
}

// The core's own destructor may run much later, when the last holder of a service lets go. What
// has to end with the device is therefore done here by explicit calls.
Device::~Device() {
    // The main queue's thread ends with the device, not with the services'
    // shared core: work run on that thread may keep the core alive.
    impl_->core->mainQueue.stop();
    // Payload builders the analytics service held back get their turn, and
    // the events it gathered are written, while the device and its state
    // directory are still there.
    impl_->core->analytics.flush();
    // A device going away stops being the current platform, so later calls
    // reach the stand-in services instead of a device nobody owns.
    if (platform::current() == impl_->platform) platform::setCurrent(nullptr);
}

// These references point into the core, so they stay good while the Device or a holder of one of
// its services lives. writeFailures() returns its list by value instead.
SimRegistry& Device::registry() { return impl_->core->registry; }
const SimRegistry& Device::registry() const { return impl_->core->registry; }
LogRecorder& Device::logs() { return impl_->core->logs; }
const LogRecorder& Device::logs() const { return impl_->core->logs; }
FaultInjector& Device::faults() { return impl_->core->faults; }
SimHIDEventSystem& Device::hidEventSystem() { return impl_->core->hidEventSystem; }
SimDynamicLibraryLoader& Device::dynamicLibraryLoader() { return impl_->core->dynamicLibraryLoader; }
SimAnalytics& Device::analytics() { return impl_->core->analytics; }
const SimAnalytics& Device::analytics() const { return impl_->core->analytics; }
std::vector<WriteFailure> Device::writeFailures() const { return impl_->core->writeFailures.list(); }

void Device::setAnswer(std::string_view key, pv::Value value) { impl_->core->answers.set(key, std::move(value)); }

void Device::setInitialPreference(std::string_view domain, std::string_view key, pv::Value value) {
    impl_->core->preferences.setInitialValue(domain, key, std::move(value));
}

// The kernel settings service reads this same table through its callback, so a new value is there
// for its next lookup.
void Device::setKernelSetting(std::string_view name, pv::Value value) {
    impl_->core->kernel.set(name, std::move(value));
}

pv::Value Device::kernelSetting(std::string_view name) const { return impl_->core->kernel.get(name); }

void Device::setNow(double secondsSince1970) { impl_->core->clock.setNow(secondsSince1970); }
void Device::setBootTime(double secondsSince1970) { impl_->core->clock.setBootTime(secondsSince1970); }
void Device::setTimeZone(std::string zone) { impl_->core->clock.setTimeZone(std::move(zone)); }
void Device::setNoCurrentDate() { impl_->core->clock.setNoCurrentDate(); }

// These give the resolved options: a Device made with an empty stateDir reports its private
// directory's path here, not the empty text it was given.
const std::string& Device::stateDir() const { return impl_->core->options.stateDir; }
const std::string& Device::tmpDir() const { return impl_->core->options.tmpDir; }
const DeviceOptions& Device::options() const { return impl_->core->options; }

std::shared_ptr<platform::Platform> Device::platform() { return impl_->platform; }
// Replaces whichever platform was current. A device installed earlier can then be destroyed
// without disturbing this one, because the destructor clears the current platform only when it is
// its own.
void Device::install() { platform::setCurrent(impl_->platform); }

// Nothing is checked here. Profile loaders such as loadDisplayMember check a value before storing
// it, so other callers must pass a shape the reading service accepts.
void Device::setMember(std::string_view name, pv::Value value) { impl_->core->members.set(name, std::move(value)); }

pv::Value Device::member(std::string_view name) const { return impl_->core->member(name); }

}  // namespace sim
