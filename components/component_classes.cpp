/*
 * Fills the shared class registry with the reporter classes, each under a string name, in one pass
 * that runs once per process.
 */
#include "components/component_classes.hpp"

#include <mutex>

#include "components/component_audio.hpp"
#include "components/component_bluetooth.hpp"
#include "components/component_display.hpp"
#include "components/component_fan.hpp"
#include "components/component_mlb.hpp"
#include "components/component_sensor_temperature.hpp"
#include "components/component_storage.hpp"
#include "components/component_system.hpp"
#include "components/component_system_base.hpp"
#include "components/component_wifi.hpp"
#include "reporter/class_registry.hpp"

namespace diag {

void registerComponentClasses() {
    static std::once_flag once;
    // A caller that arrives while another thread is registering waits here, so whoever returns
    // finds the registry complete. Should the lambda throw, the flag stays unset and the next call
    // tries again.
    std::call_once(once, [] {
        [[maybe_unused]] ClassRegistry& registry = ClassRegistry::shared();
        // One line per component class, in the order `diagreport --list` shows them:
        registry.registerClass<ComponentSystemBase>("ComponentSystemBase");
        // The name is a plain string that the compiler does not check against the type, so a
        // renamed class needs both changed.
        registry.registerClass<ComponentSystem>("ComponentSystem");
        registry.registerClass<ComponentStorage>("ComponentStorage");
        registry.registerClass<ComponentDisplay>("ComponentDisplay");
        registry.registerClass<ComponentSensorTemperature>("ComponentSensorTemperature");
        registry.registerClass<ComponentFan>("ComponentFan");
        registry.registerClass<ComponentWiFi>("ComponentWiFi");
        registry.registerClass<ComponentBluetooth>("ComponentBluetooth");
        registry.registerClass<ComponentMLB>("ComponentMLB");
        registry.registerClass<ComponentAudio>("ComponentAudio");
    });
}

}  // namespace diag
