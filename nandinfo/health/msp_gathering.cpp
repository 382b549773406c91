#include "nandinfo/health/msp_gathering.hpp"

#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "nandinfo/controller/api_error.hpp"
#include "nandinfo/controller/controller_connection.hpp"
#include "nandinfo/controller/library_state.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo {
namespace {

// One zero-filled context per MSP, each emptied on the way out (emptying one
// twice is harmless: a release nulls its lists).
class MSPContexts {
public:
    MSPContexts(std::size_t count, GenericReleaseFunction release) : contexts_(count), release_(release) {}
    ~MSPContexts() {
        for (GenericParserContext& cxt : contexts_) releaseOne(&cxt);
    }
    MSPContexts(const MSPContexts&) = delete;
    MSPContexts& operator=(const MSPContexts&) = delete;

    GenericParserContext* at(std::size_t index) { return &contexts_.at(index); }
    void releaseOne(GenericParserContext* cxt) const {
        if (release_ != nullptr) release_(cxt);
        // Whatever the row offers, no node may outlive the walk.
        ReleaseGenericParserCxt(cxt);
    }

private:
    std::vector<GenericParserContext> contexts_;
    GenericReleaseFunction release_;
};

void setMSPWalkStop(diag::Status stop) {
    const std::shared_ptr<LibraryState> state = libraryState();
    const std::lock_guard lock(state->mspMutex);
    state->mspWalkStop = std::move(stop);
}

// The walk stops at an MSP it cannot read: the message is recorded as the
// library's error and kept, with its reason, as why the walk stopped.
void stopMSPWalk(diag::Reason reason, const char* message) {
    SetAPIErrorMessage("%s", message);
    setMSPWalkStop(diag::Status::described(reason, {}, message));
}

diag::Result<TunnelData> fetchMSPBuffer(const ControllerConnection& controller, const SelectorPair* pair,
                                        std::uint32_t index) {
    TunnelRequest request{};
    request.index = index;
    return controller.tunnel(pair, request);
}

// The MSPs answer from index 0 up; the first index that fails is the count.
// Past MSP 0, an index without a size is how the list ends, not a failure,
// and records nothing; a failure after the size phase is one of an MSP that
// is there, and says so.
unsigned countMSPs(const ControllerConnection& controller, const SelectorPair* pair) {
    unsigned count = 0;
    for (; count < kMaxMSPCount; ++count) {
        if (count == 0) {
            if (!fetchMSPBuffer(controller, pair, count)) break;
            continue;
        }
        DeferredAPIErrorMessage probe;
        const diag::Result<TunnelData> fetched = fetchMSPBuffer(controller, pair, count);
        if (fetched) continue;
        if (fetched.reason() != diag::Reason::NotFound) probe.record();
        break;
    }
    return count;
}

}  // namespace

MSPGathering gatherASPMSPData() {
    MSPGathering result;
    setMSPWalkStop({});
    diag::Result<ControllerConnection> opened = ControllerConnection::findAndOpen();
    if (!opened) {
        SetAPIErrorMessage("gatherASPMSPData: Could not get nand_exporter_t");
        return result;
    }
    const ControllerConnection& controller = *opened;
    const nand_exporter_t* row = controller.row();

    const SelectorPair* pair = row->getMSPStatsSelectors != nullptr ? row->getMSPStatsSelectors() : nullptr;
    if (pair == nullptr || row->parseMSP == nullptr) {
        SetAPIErrorMessage("gatherASPMSPData: Controller does not support MSP data");
        return result;
    }
    if (!controller.isOpen()) {
        SetAPIErrorMessage("gatherASPMSPData: No io_connection exist");
        return result;
    }
    result.controllerReached = true;

    const unsigned count = countMSPs(controller, pair);
    if (count == 0) {
        SetAPIErrorMessage("CopyWhitelistedNANDMSPInfo: Unable to gather any NAND MSP fields");
        return result;
    }

    std::optional<MSPContexts> contexts;
    try {
        contexts.emplace(count, row->releaseGenericContext);
    } catch (const std::bad_alloc&) {
        SetAPIErrorMessage("gatherASPMSPData: Could not allocate memory for genericPCxt");
        return result;
    }

    for (unsigned index = 0; index < count; ++index) {
        const diag::Result<TunnelData> fetched = fetchMSPBuffer(controller, pair, index);
        if (!fetched) {
            stopMSPWalk(fetched.reason(), "gatherASPMSPData: getNANDMSPBuffer tunnel command failed !");
            break;
        }
        GenericParserContext* cxt = contexts->at(index);
        // The parser takes a signed 32-bit length; a larger buffer cannot be
        // handed over whole, and a cut one would not decode as the driver meant.
        const std::uint64_t size = fetched->size;
        const std::uint32_t pairs = size <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                                        ? row->parseMSP(cxt, fetched->buffer.get(), static_cast<std::int32_t>(size))
                                        : 0;
        if (pairs == 0) {
            stopMSPWalk(diag::Reason::BadInput, "gatherASPMSPData: parseMSP failed !");
            break;
        }
        result.msps.set(std::to_string(index), CreateDictFromCxt(cxt, {}, pairs));
        contexts->releaseOne(cxt);
    }
    return result;
}

diag::Status lastMSPWalkStop() {
    const std::shared_ptr<LibraryState> state = libraryState();
    const std::lock_guard lock(state->mspMutex);
    return state->mspWalkStop;
}

}  // namespace nandinfo
