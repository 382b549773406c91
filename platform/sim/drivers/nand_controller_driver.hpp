// The simulated flash controller ("nand-controller" in a profile): answers the
// two-phase tunnel commands with the buffers it holds per command code, and
// the content-deletion query with a fixed word.
//
// A tunnel call is a struct call on a tunnel selector whose input is the
// 24-byte little-endian request (command @0, flags @4, index @8, length @12,
// address @16). Flag bit 0 marks the size phase, bits 2..9 carry a list
// index. The size phase answers the buffer's byte count as a 4-byte
// little-endian word; the data phase copies as much of the buffer as the
// caller has room for and reports that count. A command holding a list
// answers with the element the list index names, or, when the list index is
// 0, the element the request's index names (the MSP number).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/buffer.hpp"
#include "platform/sim/driver.hpp"

namespace sim {

enum class TunnelPhase { Size, Data };

// Every present member must match for the fault to apply; the command, phase
// and index members match tunnel calls only.
struct NandControllerFault {
    std::optional<std::uint32_t> selector;
    std::optional<std::uint32_t> command;
    std::optional<TunnelPhase> phase;
    std::optional<std::uint32_t> index;
    Status status = platform::kErrorGeneral;
};

// A profile's generated buffers are made on the first request that reads
// them (under the driver's lock), so a run pays only for what it asks for.
struct TunnelAnswer {
    std::vector<LazyBytes> buffers;
    bool list = false;  // false: buffers holds one buffer, answered for any index
};

struct NandControllerConfig {
    std::map<std::uint32_t, TunnelAnswer> tunnel;
    std::optional<std::uint32_t> contentDeletion;  // none: the query is not offered
    std::vector<std::uint32_t> tunnelSelectors{8, 9};
    std::uint32_t contentDeletionSelector = 5;
    std::vector<NandControllerFault> faults;
};

// One struct call as the driver saw it. The driver keeps the latest
// kMaxRecordedCalls of them, each with at most kMaxRecordedInput bytes of its
// input, so that a long run does not grow without end.
struct NandControllerCall {
    static constexpr std::size_t kMaxRecordedCalls = 1024;
    static constexpr std::size_t kMaxRecordedInput = 256;

    std::uint32_t selector = 0;
    std::vector<std::uint8_t> input;
    std::size_t capacity = 0;
    Status status = platform::kSuccess;
};

class NandControllerDriver final : public Driver {
public:
    explicit NandControllerDriver(NandControllerConfig config = {});

    void setTunnel(std::uint32_t command, std::string buffer);
    void setTunnelList(std::uint32_t command, std::vector<std::string> buffers);
    void setContentDeletion(std::optional<std::uint32_t> word);
    void addFault(NandControllerFault fault);

    std::size_t opens() const noexcept { return opens_.load(); }
    std::size_t closes() const noexcept { return closes_.load(); }
    std::vector<NandControllerCall> calls() const;

    Status open(std::uint32_t type) override;
    void close() override;
    Status callStruct(std::uint32_t selector, std::span<const std::uint8_t> input, void* output,
                      std::size_t* outputSize) override;

private:
    struct Request;
    Status answer(std::uint32_t selector, std::span<const std::uint8_t> input, void* output, std::size_t capacity,
                  std::size_t& written) const;
    Status answerTunnel(const Request& request, void* output, std::size_t capacity, std::size_t& written) const;
    const NandControllerFault* matchingFault(std::uint32_t selector, const Request* request) const;

    mutable std::mutex mutex_;
    NandControllerConfig config_;
    std::deque<NandControllerCall> calls_;
    std::atomic<std::size_t> opens_{0};
    std::atomic<std::size_t> closes_{0};
};

// The "nand-controller" kind: {"kind", "tunnel": {CODE: BUFFER or [BUFFER, ...]},
// "contentDeletion": WORD, "selectors": {"tunnel": [...], "contentDeletion": S},
// "faults": [...]}.
diag::Result<std::shared_ptr<Driver>> makeNandControllerDriver(const DriverDescriptor& descriptor);

}  // namespace sim
