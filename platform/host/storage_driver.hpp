// The host's flash controller: answers the storage library's tunnel commands
// like the simulated controller does, with one buffer, the statistics command's
// counter buffer, encoded from the drive's standard health data. The health
// data is fetched when a connection is first opened; when it cannot be had,
// every open is refused, as for a controller that cannot be opened.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/sim/drivers/nand_controller_driver.hpp"

namespace host {

class StorageDriver final : public sim::Driver {
public:
    // Gives the counter buffer, or none (having reported why).
    using Fetch = std::function<std::optional<std::string>()>;
    explicit StorageDriver(Fetch fetch) : fetch_(std::move(fetch)) {}

    sim::Status open(std::uint32_t type) override;
    void close() override { inner_.close(); }
    sim::Status callStruct(std::uint32_t selector, std::span<const std::uint8_t> input, void* output,
                           std::size_t* outputSize) override {
        return inner_.callStruct(selector, input, output, outputSize);
    }

private:
    Fetch fetch_;
    std::optional<bool> fetched_;  // whether the buffer could be had; none before the first open
    sim::NandControllerDriver inner_;
};

}  // namespace host
