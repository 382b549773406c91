// The files of devices/default, compiled into the tools.
#pragma once

namespace sim {

struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    unsigned long size;
};

// Terminated by a row whose name is null.
extern const EmbeddedFile kDefaultDeviceFiles[];
extern const unsigned long kDefaultDeviceFileCount;

}  // namespace sim
