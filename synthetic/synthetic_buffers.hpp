// The synthetic flash controller's buffers for device profiles:
//
//   {"generate": "ftl", "seed": N, "records": R, "omit": [NAME, ...]}
//       the statistics buffer: every FTL key with its configured count and
//       plausible values of the seed, the whole key set written R times
//       (R >= 1, for scaling runs), the keys named in "omit" left out, then
//       the end marker;
//   {"generate": "msp", "msp": I, "seed": N}
//       the statistics buffer of MSP I: every MSP key with plausible values
//       that differ from one MSP to the next, then the end marker;
//   {"generate": "band-stats", "seed": N}
//       the band statistics (validity list): four lists of a few bands each;
//   {"generate": "telemetry", "buses": B, "list": L, "seed": N}
//       telemetry list L (0..255) of B buses (default 2, at most 64): a
//       counter block and a bus record per bus;
//   {"generate": "defects", "seed": N}
//       the defects list: a factory defect count and a few grown defects;
//   {"generate": "snapshot", "records": R, "seed": N}
//       the performance snapshot buffer: R fixed-layout records (default 16,
//       at most 1440) of plausible intervals;
//   {"generate": "snapshot-header", "records": R, "version": V}
//       the snapshot header for those records (version default 6, titled),
//       with a field table that prints them in the fixed layout's line.
//
// "seed" is optional in all (the same seed always gives the same bytes).
// The simulated device cannot know these formats, so the generators are
// registered with it from here.
#pragma once

namespace synthetic {

// Registers "ftl", "msp", "band-stats", "telemetry", "defects", "snapshot"
// and "snapshot-header" with the simulated device. Call it before loading
// any profile that may name them; calling it again does nothing new.
void installSyntheticBufferGenerators();

}  // namespace synthetic
