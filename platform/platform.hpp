// The set of platform services the process runs against. The process has one
// current platform, set by the host program or by a test; the library and the
// reporters reach the platform only through it.
//
// Each service is one member and one accessor of the same name, both made
// from the list in platform/services.def. A member left empty is a service the
// device does not have: its accessor hands out the interface's standIn(),
// defined in platform/stand_ins.cpp, which fails every call (finds nothing,
// answers none, stores nothing, drops lines) so that a caller takes its
// ordinary failure path. Only the clock, the host and the process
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
#include "platform/state_slots.hpp"
#include "platform/stack_snapshot.hpp"
#include "platform/system_information.hpp"

namespace platform {

struct Platform {
#define DIAG_PLATFORM_SERVICE(Type, member, StandIn) std::shared_ptr<Type> member;
#include "platform/services.def"
#undef DIAG_PLATFORM_SERVICE

    // What the layers above keep between calls while they run against this
    // platform: empty for every new platform (see state_slots.hpp).
    std::shared_ptr<StateSlots> state = std::make_shared<StateSlots>();
};

// Installs the current platform (replacing any earlier one; null uninstalls).
void setCurrent(std::shared_ptr<Platform> p);
std::shared_ptr<Platform> current();

// The current platform's slot of type T (see state_slots.hpp). Without a
// current platform, the slots of the process are used: kept until
// resetState() like a platform's.
template <typename T> std::shared_ptr<T> stateSlot();
// Drops every slot of the current platform (of the process, without one).
void resetState();
StateSlots& currentStateSlots();

template <typename T> std::shared_ptr<T> stateSlot() {
    std::shared_ptr<Platform> p = current();
    if (p && p->state) return p->state->slot<T>();
    return currentStateSlots().slot<T>();
}

// The current platform's services; never null.
#define DIAG_PLATFORM_SERVICE(Type, member, StandIn) Type& member();
#include "platform/services.def"
#undef DIAG_PLATFORM_SERVICE

}  // namespace platform
