// The temperature sensors the HID event system exposes: one attribute per
// sensor, keyed by the sensor's location, holding its temperature in degrees
// Celsius.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.hpp"
#include "reporter/component_base.hpp"

namespace diag {

class ComponentSensorTemperature : public ComponentBase {
public:
    ComponentSensorTemperature() = default;
    // A client still held is given back with the reporter.
    ~ComponentSensorTemperature() override;
    ComponentSensorTemperature(const ComponentSensorTemperature&) = delete;
    ComponentSensorTemperature& operator=(const ComponentSensorTemperature&) = delete;

    // The event system client, created on first use; 0 when it cannot be made.
    platform::Handle HIDEventSystem();
    // Stores a client (or 0) without releasing the one held.
    void setHIDEventSystem(platform::Handle client);
    // True when a client exists and sees the temperature sensors.
    bool systemClientSetup();
    // Releases the client, when there is one, and forgets it.
    void systemClientRelease();

    // The key of a sensor's location: its four characters, or its decimal
    // number when the top byte is no printable ASCII character.
    std::string parseHIDLocationID(std::int32_t locationID);
    // The sensor's temperature (f64), or the null value without a temperature event.
    pv::Value celsiusTemperatureFromService(platform::Handle service);
    // A new dictionary from location key to temperature.
    pv::Value temperatureData();

    // YES when the event system gives a list of sensors, even an empty one.
    bool isPresent() override;
    // Every entry of temperatureData.
    void populateAttributes(pv::Value& attributes) override;

private:
    platform::Handle HIDEventSystem_ = 0;
};

}  // namespace diag
