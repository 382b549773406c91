#include "nandinfo/controller/ean.hpp"

#include <array>
#include <string_view>

#include "platform/log_format.hpp"

namespace nandinfo {
namespace {

struct EANRead {
    std::uint32_t selector;
    std::string_view noConnectionMessage;
    std::string_view callFailedMessage;
};

constexpr EANRead kImageSizeRead{
    kEANImageSizeSelector,
    "GetEANImageSize: Unable to get EAN Io service connection for key (%u): %c%c%c%c\n",
    "GetImageSize: IOConnectCallMethod failed (key (%u): %c%c%c%c) kernResult:%x\n"};

constexpr EANRead kUpdateCountRead{
    kEANUpdateCountSelector,
    "GetEANUpdateCount: Unable to get EAN Io service connection for key (%u): %c%c%c%c\n",
    "GetUpdateCount: IOConnectCallMethod failed (key (%u): %c%c%c%c) kernResult:%x\n"};

// The code's four characters, most significant byte first.
std::array<char, 4> characters(std::uint32_t code) {
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

std::uint64_t readCounter(const EANRead& read, std::uint32_t imageCode) {
    const std::array<char, 4> c = characters(imageCode);
    EANConnection connection{};
    if (!getEANConnection(&connection)) {
        platform::sysLog(platform::SysLevel::Notice, read.noConnectionMessage, imageCode, c[0], c[1], c[2], c[3]);
        return 0;
    }
    platform::Registry& registry = platform::registry();
    const std::array<std::uint64_t, 1> input{imageCode};
    std::uint64_t output = 0;
    std::uint32_t outputCount = 1;
    const platform::Status status = registry.callMethod(connection.connection, read.selector, input, {}, &output,
                                                        &outputCount, nullptr, nullptr);
    std::uint64_t result = 0;
    if (status != platform::kSuccess) {
        platform::sysLog(platform::SysLevel::Notice, read.callFailedMessage, imageCode, c[0], c[1], c[2], c[3],
                         static_cast<std::uint32_t>(status));
    } else if (outputCount >= 1) {
        result = output;
    }
    if (connection.connection != 0) registry.close(connection.connection);
    if (connection.service != 0) registry.release(connection.service);
    return result;
}

}  // namespace

bool getEANConnection(EANConnection* connection) {
    if (connection == nullptr) return false;
    platform::Registry& registry = platform::registry();
    const pv::Value matching = registry.serviceMatching(kEANServiceClass);
    connection->service = matching ? registry.getMatchingService(matching) : 0;
    connection->connection = 0;
    if (connection->service == 0) {
        platform::sysLog(platform::SysLevel::Notice, "getEANConnection: Couldn't find ZorvaNVMeEAN object\n");
        return false;
    }
    const platform::Status status = registry.open(connection->service, 0, connection->connection);
    if (status != platform::kSuccess) {
        platform::sysLog(platform::SysLevel::Notice,
                         "getEANConnection: IOServiceOpen on ZorvaNVMeEAN failed kernResult:%x\n",
                         static_cast<std::uint32_t>(status));
        if (connection->connection != 0) registry.close(connection->connection);
        registry.release(connection->service);
        connection->service = 0;
        connection->connection = 0;
        return false;
    }
    return true;
}

std::uint64_t GetEANImageSize(std::uint32_t imageCode) { return readCounter(kImageSizeRead, imageCode); }

std::uint64_t GetEANUpdateCount(std::uint32_t imageCode) { return readCounter(kUpdateCountRead, imageCode); }

}  // namespace nandinfo
