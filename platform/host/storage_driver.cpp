#include "platform/host/storage_driver.hpp"

namespace host {

// The statistics command of the storage library's controllers.
constexpr std::uint32_t kStatisticsCommand = 13;

sim::Status StorageDriver::open(std::uint32_t type) {
    if (!fetched_) {
        std::optional<std::string> buffer = fetch_ ? fetch_() : std::nullopt;
        fetched_ = buffer.has_value();
        if (buffer) inner_.setTunnel(kStatisticsCommand, std::move(*buffer));
    }
    if (!*fetched_) return platform::kErrorNotOpen;
    return inner_.open(type);
}

}  // namespace host
