// The driver kinds a device profile may name. Each kind is one row: the name a
// profile's "driver" member gives as "kind", and the factory declared in that
// kind's own header.
#include <vector>

#include "platform/sim/driver.hpp"
#include "platform/sim/drivers/ean_driver.hpp"
#include "platform/sim/drivers/nand_controller_driver.hpp"
#include "platform/sim/drivers/thermal_driver.hpp"

namespace sim {

std::span<const DriverKind> driverKinds() {
    static const std::vector<DriverKind> rows{
        {"nand-controller", makeNandControllerDriver},
        {"ean", makeEanDriver},
        {"thermal", makeThermalDriver},
    };
    return rows;
}

// A handful of rows, asked once per driver member of a profile.
const DriverKind* findDriverKind(std::string_view name) {
    for (const DriverKind& kind : driverKinds()) {
        if (kind.name == name) return &kind;
    }
    return nullptr;
}

}  // namespace sim
