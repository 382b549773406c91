/*
 * Answers struct calls from a config held in memory and logs each one. callStruct takes the lock,
 * gets a status and byte count from answer(), then sets the caller's size and records the call.
 * answer() tries the faults first, then the tunnel selectors, then the content-deletion query. The
 * setters and calls() share that mutex, while answer(), answerTunnel() and matchingFault() take no
 * lock and rely on callStruct holding it.
 */
#include "platform/sim/drivers/nand_controller_driver.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/wire.hpp"

namespace sim {
namespace {

constexpr std::size_t kWordSize = platform::wire::kTunnelSizeAnswerSize;

// Goes through a byte array because `output` has no known alignment. The caller must have checked
// for kWordSize bytes of room.
void storeLE32(void* output, std::uint32_t value) {
    std::uint8_t bytes[kWordSize];
    platform::wire::storeLE32(bytes, 0, value);
    std::memcpy(output, bytes, kWordSize);
}

}  // namespace

// The fields of a tunnel request that decide the answer. The length and
// address fields are the caller's business and are never read.
struct NandControllerDriver::Request {
    std::uint32_t command = 0;
    TunnelPhase phase = TunnelPhase::Data;
    std::uint32_t index = 0;  // the list index when one was sent, else the request's index

    static std::optional<Request> decode(std::span<const std::uint8_t> input) {
        const std::optional<platform::wire::TunnelRequest> wire = platform::wire::decodeTunnelRequest(input);
        if (!wire) return std::nullopt;
        Request r;
        r.command = wire->command;
        r.phase = platform::wire::tunnelSizePhase(wire->flags) ? TunnelPhase::Size : TunnelPhase::Data;
        const std::uint32_t listIndex = platform::wire::tunnelListIndex(wire->flags);
        // A list index of 0 reads as none sent. Flags 0x0D carry the size bit and list index 3, so
        // 3 is used whatever the request's index; flags 0x01 with index 7 give 7.
        r.index = listIndex != 0 ? listIndex : wire->index;
        return r;
    }
};

NandControllerDriver::NandControllerDriver(NandControllerConfig config) : config_(std::move(config)) {}

void NandControllerDriver::setTunnel(std::uint32_t command, std::string buffer) {
    std::lock_guard lock(mutex_);
    config_.tunnel[command] = TunnelAnswer{{std::move(buffer)}, false};
}

// An empty list is stored as such and answers not-found for each index, whereas setTunnel with an
// empty string succeeds with a size of 0.
void NandControllerDriver::setTunnelList(std::uint32_t command, std::vector<std::string> buffers) {
    std::lock_guard lock(mutex_);
    TunnelAnswer answer{{}, true};
    answer.buffers.reserve(buffers.size());
    for (std::string& buffer : buffers) answer.buffers.emplace_back(std::move(buffer));
    config_.tunnel[command] = std::move(answer);
}

void NandControllerDriver::setContentDeletion(std::optional<std::uint32_t> word) {
    std::lock_guard lock(mutex_);
    config_.contentDeletion = word;
}

void NandControllerDriver::addFault(NandControllerFault fault) {
    std::lock_guard lock(mutex_);
    config_.faults.push_back(fault);
}

std::vector<NandControllerCall> NandControllerDriver::calls() const {
    std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

Status NandControllerDriver::open(std::uint32_t) {
    ++opens_;
    return platform::kSuccess;
}

void NandControllerDriver::close() { ++closes_; }

Status NandControllerDriver::callStruct(std::uint32_t selector, std::span<const std::uint8_t> input, void* output,
                                        std::size_t* outputSize) {
    // Capacity is 0 when either pointer is null, so the room checks further down also keep a null
    // output from being written.
    const std::size_t capacity = output != nullptr && outputSize != nullptr ? *outputSize : 0;
    std::size_t written = 0;
    // Held through the answer as well as the logging, since reading a buffer may generate it and a
    // fault is returned by pointer into config_.
    std::lock_guard lock(mutex_);
    const Status status = answer(selector, input, output, capacity, written);
    if (outputSize != nullptr) *outputSize = status == platform::kSuccess ? written : 0;
    // The oldest record goes before the new one is added, so call 1025 pushes out call 1.
    if (calls_.size() == NandControllerCall::kMaxRecordedCalls) calls_.pop_front();
    const auto kept = input.first(std::min(input.size(), NandControllerCall::kMaxRecordedInput));
    calls_.push_back(NandControllerCall{selector, {kept.begin(), kept.end()}, capacity, status});
    return status;
}

Status NandControllerDriver::answer(std::uint32_t selector, std::span<const std::uint8_t> input, void* output,
                                    std::size_t capacity, std::size_t& written) const {
    const bool tunnel = std::find(config_.tunnelSelectors.begin(), config_.tunnelSelectors.end(), selector) !=
                        config_.tunnelSelectors.end();
    // Faults are matched before a malformed request is refused, so a fault naming only the
    // selector wins over the bad-argument status. A null request tells matchingFault that there
    // are no tunnel fields to compare.
    const std::optional<Request> request = tunnel ? Request::decode(input) : std::nullopt;
    if (const NandControllerFault* fault = matchingFault(selector, request ? &*request : nullptr)) {
        return fault->status;
    }
    if (tunnel) {
        if (!request) return platform::kErrorBadArgument;
        return answerTunnel(*request, output, capacity, written);
    }
    if (selector == config_.contentDeletionSelector) {
        if (!config_.contentDeletion) return platform::kErrorUnsupported;
        if (capacity < kWordSize) return platform::kErrorBadArgument;
        storeLE32(output, *config_.contentDeletion);
        written = kWordSize;
        return platform::kSuccess;
    }
    return platform::kErrorUnsupported;
}

Status NandControllerDriver::answerTunnel(const Request& request, void* output, std::size_t capacity,
                                          std::size_t& written) const {
    const auto found = config_.tunnel.find(request.command);
    if (found == config_.tunnel.end()) return platform::kErrorNotFound;
    const TunnelAnswer& answer = found->second;
    const std::size_t element = answer.list ? request.index : 0;
    if (element >= answer.buffers.size()) return platform::kErrorNotFound;
    // Either phase may be the first to read the buffer and so cause it to be generated.
    const std::string_view buffer = answer.buffers[element].get();
    if (request.phase == TunnelPhase::Size) {
        if (capacity < kWordSize) return platform::kErrorBadArgument;
        // Clamped so that a length beyond 32 bits does not wrap to a small number.
        storeLE32(output, static_cast<std::uint32_t>(std::min<std::size_t>(buffer.size(), UINT32_MAX)));
        written = kWordSize;
        return platform::kSuccess;
    }
    // A short output is not an error: a 4096-byte buffer with room for 512 copies 512 and
    // succeeds. With no room, the copy is skipped because `output` may be null.
    written = std::min(buffer.size(), capacity);
    if (written != 0) std::memcpy(output, buffer.data(), written);
    return platform::kSuccess;
}

// Returns the first match in list order, or null. The pointer is good only while the lock is held,
// as addFault may move the list's storage.
const NandControllerFault* NandControllerDriver::matchingFault(std::uint32_t selector, const Request* request) const {
    for (const NandControllerFault& fault : config_.faults) {
        if (fault.selector && *fault.selector != selector) continue;
        const bool tunnelMembers = fault.command || fault.phase || fault.index;
        // Also guards the comparisons below, which dereference `request`.
        if (tunnelMembers && request == nullptr) continue;
        if (fault.command && *fault.command != request->command) continue;
        if (fault.phase && *fault.phase != request->phase) continue;
        if (fault.index && *fault.index != request->index) continue;
        return &fault;
    }
    return nullptr;
}

}  // namespace sim
