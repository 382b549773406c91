// The archive builder of the simulated device: gzip-compressed tar archives
// (pax format) made with libarchive. Each file becomes one member named by its
// file name, stored as UTF-8 whatever the process's locale; a file whose name
// is not valid UTF-8 is refused when it is added. An archive without files is
// still a valid, empty .tar.gz.
#pragma once

#include <memory>

#include "platform/archive.hpp"
#include "platform/sim/device.hpp"

namespace sim {

class SimArchiveBuilder final : public platform::ArchiveBuilder {
public:
    // Archives made here ask `faults` first ("archive.addFile",
    // "archive.writeTempFile"); the injector must outlive them.
    explicit SimArchiveBuilder(FaultInjector& faults) : faults_(faults) {}
    std::unique_ptr<platform::Archive> create() override;

private:
    FaultInjector& faults_;
};

}  // namespace sim
