// The write amplification figures of a structured log dump and whether the
// validity list is wanted.
#pragma once

#include <string_view>

#include "nandinfo/parsers/legacy_context.hpp"

namespace nandinfo {

// Preference that replaces the user write amplification threshold of 2.0
// when it is a floating-point number strictly between 0 and 10.
inline constexpr std::string_view kNANDInfoPreferencesDomain = "com.zorva.NANDInfo";
inline constexpr std::string_view kUserWAmpPreferenceKey = "userWAmp";
inline constexpr double kDefaultUserWAmpThreshold = 2.0;

struct WriteAmplification {
    double user = 0;
    double intermediate = 0;
};

// From a loaded context: user = bandErases x floor(pagesPerVirtualBlock x
// bytesPerPage / 4096) / hostWrites; intermediate = floor(pagesPerVirtualBlockSlc
// x bytesPerPage / 4096) x intermediateBandErases / hostWrites when both
// counters are non-zero. No host writes yet: both are 0.
WriteAmplification computeWriteAmplification(const LegacyStatsContext& cxt);

// Loads the legacy statistics, stores both figures (in single precision) in
// the library state's currentUserWamp and currentSysWamp, and decides its
// needValidityList from forceCollectionSet and the threshold.
void updateWriteAmplification();

}  // namespace nandinfo
