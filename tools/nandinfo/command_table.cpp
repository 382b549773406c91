#include "tools/nandinfo/commands.hpp"

namespace tools {

// Rows go into a constant array here, for example:
//
//   constexpr std::string_view kAudiences[] = {"service", "lab", "ota"};
//   constexpr OptionSpec kHealthOptions[] = {
//       {"--audience", "Who the summary is for", OptionKind::value, kAudiences, "service"},
//   };
//   constexpr Command kCommands[] = {
//       {"health", "Health summary of the flash storage", "nandinfo health --audience lab",
//        kHealthOptions, runHealth},
//   };
//
// and nandinfoCommands() returns kCommands.
std::span<const Command> nandinfoCommands() { return {}; }

}  // namespace tools
