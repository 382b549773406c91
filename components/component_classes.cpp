#include "components/component_classes.hpp"

#include <mutex>

#include "components/component_display.hpp"
#include "components/component_storage.hpp"
#include "components/component_system.hpp"
#include "components/component_system_base.hpp"
#include "reporter/class_registry.hpp"

namespace diag {

void registerComponentClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        [[maybe_unused]] ClassRegistry& registry = ClassRegistry::shared();
        // One line per component class, in the order `diagreport --list` shows them:
        registry.registerClass<ComponentSystemBase>("ComponentSystemBase");
        registry.registerClass<ComponentSystem>("ComponentSystem");
        registry.registerClass<ComponentStorage>("ComponentStorage");
        registry.registerClass<ComponentDisplay>("ComponentDisplay");
    });
}

}  // namespace diag
