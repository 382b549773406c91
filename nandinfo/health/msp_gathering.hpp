// The counters of every media processor (MSP) of the flash controller, read
// afresh on each call: the MSP data are never cached.
#pragma once

#include "platform/result.hpp"
#include "pv/value.hpp"

namespace nandinfo {

// At most this many MSPs are counted and read.
inline constexpr unsigned kMaxMSPCount = 10;

struct MSPGathering {
    // False when no controller with MSP support could be opened; the MSPs are
    // then empty and nothing was asked of a driver.
    bool controllerReached = false;
    // MSP index in decimal ("0", "1", ...) to that MSP's counter dictionary,
    // for the MSPs read before the first failure.
    pv::Value msps = pv::Dictionary();
};

MSPGathering gatherASPMSPData();

// Why the latest gatherASPMSPData stopped before the last MSP it counted (a
// buffer it could not fetch or parse), the message being the one it recorded;
// success when it read every MSP it counted or did not start reading.
diag::Status lastMSPWalkStop();

}  // namespace nandinfo
