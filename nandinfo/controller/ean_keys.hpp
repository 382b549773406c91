// The firmware image counters that the whitelisted statistics carry: which
// read, for which image, under which key. Read in this order.
#pragma once

#include <array>
#include <cstdint>

#include "nandinfo/controller/ean.hpp"

namespace nandinfo {

inline constexpr const char* kEAN_imageSize_BIC = "EAN_imageSize_BIC";
inline constexpr const char* kEAN_imageSize_LTH = "EAN_imageSize_LTH";
inline constexpr const char* kEAN_updateCount_FW = "EAN_updateCount_FW";
inline constexpr const char* kEAN_updateCount_BIC = "EAN_updateCount_BIC";
inline constexpr const char* kEAN_updateCount_LTH = "EAN_updateCount_LTH";
inline constexpr const char* kEAN_updateCount_dConfig = "EAN_updateCount_dConfig";
inline constexpr const char* kEAN_updateCount_fConfig = "EAN_updateCount_fConfig";
inline constexpr const char* kEAN_updateCount_NonEssentialFW = "EAN_updateCount_NonEssentialFW";
inline constexpr const char* kEAN_updateCount_LowPowerEM = "EAN_updateCount_LowPowerEM";

struct EANCounterKey {
    std::uint64_t (*read)(std::uint32_t imageCode);  // GetEANImageSize or GetEANUpdateCount
    std::uint32_t imageCode;
    const char* key;  // the result is stored under it as an unsigned 64-bit number, 0 included
};

inline constexpr std::array<EANCounterKey, 9> kEANCounterKeys{{
    {GetEANImageSize, fourCharCode("dBIC"), kEAN_imageSize_BIC},
    {GetEANImageSize, fourCharCode("dLTH"), kEAN_imageSize_LTH},
    {GetEANUpdateCount, fourCharCode("ifw1"), kEAN_updateCount_FW},
    {GetEANUpdateCount, fourCharCode("dBIC"), kEAN_updateCount_BIC},
    {GetEANUpdateCount, fourCharCode("dLTH"), kEAN_updateCount_LTH},
    {GetEANUpdateCount, fourCharCode("dCfg"), kEAN_updateCount_dConfig},
    {GetEANUpdateCount, fourCharCode("fCfg"), kEAN_updateCount_fConfig},
    {GetEANUpdateCount, fourCharCode("nefw"), kEAN_updateCount_NonEssentialFW},
    {GetEANUpdateCount, fourCharCode("LPEM"), kEAN_updateCount_LowPowerEM},
}};

static_assert(fourCharCode("dBIC") == 0x64424943 && fourCharCode("LPEM") == 0x4C50454D);

}  // namespace nandinfo
