// Everything the storage library keeps between calls, in one object owned by
// the platform it runs against: each platform instance starts with an empty
// one, and resetLibraryState() empties it again. The exported functions that
// read or write such values are thin wrappers over this object.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>

#include "nandinfo/controller/nand_exporter.hpp"
#include "nandinfo/controller/tunnel.hpp"
#include "platform/result.hpp"
#include "pv/value.hpp"

namespace nandinfo {

// The first error message (see api_error.hpp). Null until the first message
// is published.
struct FirstErrorSlot {
    FirstErrorSlot() = default;
    FirstErrorSlot(const FirstErrorSlot&) = delete;
    FirstErrorSlot& operator=(const FirstErrorSlot&) = delete;
    // A published message outlives its slot: readers were promised that the
    // pointer stays good, so it is handed to the process when the slot goes.
    ~FirstErrorSlot();
    std::atomic<char*> message{nullptr};
};

// The structured log's settings and the current dump's figures.
struct StructuredLogSettings {
    // When true, the validity list is always collected. The library never
    // sets it; the embedding program does.
    bool forceCollectionSet = false;
    // Decided at the start of every dump; read by the validity list handler.
    bool needValidityList = false;
    // The current dump's user and intermediate (system) write amplification.
    double currentUserWamp = 0;
    double currentSysWamp = 0;
};

struct LibraryState {
    FirstErrorSlot firstError;

    // The FTL counter dictionary once made; none until then. A fetched buffer
    // that the library's own decoder reads is kept as it came instead
    // (checked, its messages recorded) until a caller asks for the dictionary
    // itself: the health figures read a few counters straight from it.
    std::mutex ftlMutex;
    pv::Value ftlDictionary;
    TunnelData ftlBuffer;  // no buffer unless kept as above

    // The rows the controller search walks, in order of preference, ending
    // with the terminator row: the exporter table unless the embedding
    // program (or a test) gives a table of its own.
    std::span<const nand_exporter_t> exporters{nand_exporters};

    // The row findNandExporterNew hands out: a copy of the chosen table row
    // with the handles of the controller it opened.
    nand_exporter_t openedExporter{};

    StructuredLogSettings structuredLog;
    // Why the latest MSP walk stopped before the last MSP it counted; success
    // when it read them all, or did not get as far as reading one.
    std::mutex mspMutex;
    diag::Status mspWalkStop;
};

// The current platform's library state; never null. Keep the pointer only for
// the call at hand.
std::shared_ptr<LibraryState> libraryState();

// Empties the current platform's library state.
void resetLibraryState();

}  // namespace nandinfo
