// NandRecommendsContentDeletion: the controller's own judgement of whether
// content should be deleted to free flash space. Only controllers whose row
// has a content-deletion selector are asked; every other answer is false.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "nandinfo/controller/exporter_search.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "platform/log_format.hpp"
#include "platform/registry_ref.hpp"
#include "platform/wire.hpp"

namespace nandinfo {
namespace {

constexpr std::size_t kAnswerSize = 4;

// True only for a complete, successful, non-zero answer.
bool askController(platform::Registry& registry, platform::Handle connection, std::uint32_t selector) {
    std::array<std::uint8_t, kAnswerSize> answer{};
    std::size_t answerSize = answer.size();
    const platform::Status status =
        registry.callStructMethod(connection, selector, std::span<const std::uint8_t>(), answer.data(), &answerSize);
    return status == platform::kSuccess && answerSize >= kAnswerSize && platform::wire::loadLE32(answer, 0) != 0;
}

}  // namespace

pv::Value NandRecommendsContentDeletion() {
    platform::Registry& registry = platform::registry();
    nand_exporter_t* row = nullptr;
    const platform::RegistryRef service(registry, findNandExporter(&row));
    if (row != nullptr && row->contentDeletionSelector == kNoContentDeletionSelector) return pv::Bool(false);
    if (!service || row == nullptr) {
        // The text has always carried the loader's name before it, without a blank.
        platform::consoleErr("_load_nand_infoCould not get matching Drevio service for exporting classes\n");
        return pv::Bool(false);
    }

    platform::Handle connection = 0;
    if (registry.open(service.get(), 0, connection) != platform::kSuccess) {
        platform::consoleErr("Could not get connection to service\n");
        // A refused open may still have produced a connection.
        if (connection != 0) registry.close(connection);
        return pv::Bool(false);
    }
    const bool recommended = askController(registry, connection, row->contentDeletionSelector);
    // The answer was complete before the close; a failed close does not take it back.
    if (registry.close(connection) != platform::kSuccess) {
        platform::consoleErr("Could not close connection to service\n");
    }
    return pv::Bool(recommended);
}

}  // namespace nandinfo
