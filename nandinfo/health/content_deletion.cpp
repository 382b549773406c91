// NandRecommendsContentDeletion: the controller's own judgement of whether
// content should be deleted to free flash space. Only controllers whose row
// has a content-deletion selector are asked; every other answer is false.
#include <array>
#include <cstddef>
#include <cstdint>

#include "nandinfo/controller/controller_connection.hpp"
#include "nandinfo/health/legacy_info.hpp"
#include "platform/log_format.hpp"
#include "platform/wire.hpp"

namespace nandinfo {
namespace {

constexpr std::size_t kAnswerSize = 4;

// True only for a complete, successful, non-zero answer.
bool askController(const ControllerConnection& controller, std::uint32_t selector) {
    std::array<std::uint8_t, kAnswerSize> answer{};
    const diag::Result<std::size_t> written = controller.call(selector, answer);
    return written && *written >= kAnswerSize && platform::wire::loadLE32(answer, 0) != 0;
}

}  // namespace

pv::Value NandRecommendsContentDeletion() {
    diag::Result<ControllerConnection> found = ControllerConnection::find();
    if (found && found->row()->contentDeletionSelector == kNoContentDeletionSelector) return pv::Bool(false);
    if (!found) {
        // The text has always carried the loader's name before it, without a blank.
        platform::consoleErr("_load_nand_infoCould not get matching Drevio service for exporting classes\n");
        return pv::Bool(false);
    }
    ControllerConnection& controller = *found;
    if (!controller.open()) {
        platform::consoleErr(platform::LineKind::controllerOpenFailed, "Could not get connection to service\n");
        return pv::Bool(false);
    }
    const bool recommended = askController(controller, controller.row()->contentDeletionSelector);
    // The answer was complete before the close; a failed close does not take it back.
    if (!controller.close()) platform::consoleErr("Could not close connection to service\n");
    return pv::Bool(recommended);
}

}  // namespace nandinfo
