/*
 * Reads one 64-bit figure about a firmware image from the image service through a single routine,
 * readCounter. The two exported functions differ only in the descriptor they hand it: a method
 * selector and two log texts. The image code goes in as the call's one scalar input, and the
 * figure comes back as its one scalar output. No state is kept between calls, and a failure to
 * connect or to call is logged and turned into 0.
 */
#include "nandinfo/controller/ean.hpp"

#include <array>
#include <string_view>

#include "nandinfo/controller/controller_connection.hpp"
#include "platform/log_format.hpp"
#include "platform/platform.hpp"

namespace nandinfo {
namespace {

struct EANRead {
    std::uint32_t selector;
    std::string_view noConnectionMessage;
    // A format string like the one above, but with one more argument: after the code and its four
    // characters it takes the call's status. New texts must keep that order, since readCounter
    // passes fixed arguments.
    std::string_view callFailedMessage;
};

constexpr EANRead kImageSizeRead{kEANImageSizeSelector,
                                 "GetEANImageSize: Unable to get EAN Io service connection for key (%u): %c%c%c%c\n",
                                 "GetImageSize: IOConnectCallMethod failed (key (%u): %c%c%c%c) kernResult:%x\n"};

constexpr EANRead kUpdateCountRead{
    kEANUpdateCountSelector, "GetEANUpdateCount: Unable to get EAN Io service connection for key (%u): %c%c%c%c\n",
    "GetUpdateCount: IOConnectCallMethod failed (key (%u): %c%c%c%c) kernResult:%x\n"};

// The code's four characters, most significant byte first.
std::array<char, 4> characters(std::uint32_t code) {
    // The cast keeps the low eight bits of each shifted value. For 0x64424943, the shift by 16
    // gives 0x6442 and the cast leaves 0x42, so the result reads d, B, I, C.
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

// An open connection to the firmware image service; failures go to the
// system log.
diag::Result<ControllerConnection> connectEAN() {
    diag::Result<ControllerConnection> found = ControllerConnection::findClass(kEANServiceClass);
    if (!found) {
        platform::sysLog(platform::SysLevel::Notice, platform::LineKind::fault,
                         "getEANConnection: Couldn't find ZorvaNVMeEAN object\n");
        return found;
    }
    if (const diag::Status opened = found->open(); !opened) {
        platform::sysLog(platform::SysLevel::Notice, platform::LineKind::fault,
                         "getEANConnection: IOServiceOpen on ZorvaNVMeEAN failed kernResult:%x\n",
                         static_cast<std::uint32_t>(opened.code()));
        return opened;
    }
    return found;
}

std::uint64_t readCounter(const EANRead& read, std::uint32_t imageCode) {
    const std::array<char, 4> c = characters(imageCode);
    const diag::Result<ControllerConnection> connection = connectEAN();
    if (!connection) {
        // This adds the image to the log, which connectEAN does not know; a failed connection
        // therefore leaves two lines, the cause first.
        platform::sysLog(platform::SysLevel::Notice, platform::LineKind::fault, read.noConnectionMessage, imageCode,
                         c[0], c[1], c[2], c[3]);
        return 0;
    }
    const std::array<std::uint64_t, 1> input{imageCode};
    std::uint64_t output = 0;
    // On the way in this is the room in output, one value; after the call it is the count
    // returned.
    std::uint32_t outputCount = 1;
    const platform::Status status = platform::registry().callMethod(connection->connection(), read.selector, input, {},
                                                                    &output, &outputCount, nullptr, nullptr);
    if (status != platform::kSuccess) {
        platform::sysLog(platform::SysLevel::Notice, platform::LineKind::fault, read.callFailedMessage, imageCode, c[0],
                         c[1], c[2], c[3], static_cast<std::uint32_t>(status));
        return 0;
    }
    // A call that succeeds but returns no value also gives 0.
    return outputCount >= 1 ? output : 0;
}

}  // namespace

std::uint64_t GetEANImageSize(std::uint32_t imageCode) { return readCounter(kImageSizeRead, imageCode); }

std::uint64_t GetEANUpdateCount(std::uint32_t imageCode) { return readCounter(kUpdateCountRead, imageCode); }

}  // namespace nandinfo
