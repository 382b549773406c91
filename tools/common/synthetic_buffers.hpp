// The synthetic flash controller's buffers for device profiles:
//
//   {"generate": "ftl", "seed": N, "records": R, "omit": [NAME, ...]}
//       the statistics buffer: every FTL key with its configured count and
//       plausible values of the seed, the whole key set written R times
//       (R >= 1, for scaling runs), the keys named in "omit" left out, then
//       the end marker;
//   {"generate": "msp", "msp": I, "seed": N}
//       the statistics buffer of MSP I: every MSP key with plausible values
//       that differ from one MSP to the next, then the end marker.
//
// "seed" is optional in both (the same seed always gives the same bytes).
// The simulated device cannot know these formats, so the generators are
// registered with it from here.
#pragma once

namespace tools {

// Registers "ftl" and "msp" with the simulated device. Call it before loading
// any profile that may name them; calling it again does nothing new.
void installSyntheticBufferGenerators();

}  // namespace tools
