// What the build was made from, for --version.
#pragma once

#include <string_view>

namespace tools {

// The git commit of the sources at build time; "unknown" outside a checkout.
extern const std::string_view kBuildCommit;

#if defined(__clang__)
inline constexpr std::string_view kBuildCompiler = "clang " __clang_version__;
#elif defined(__GNUC__)
inline constexpr std::string_view kBuildCompiler = "gcc " __VERSION__;
#else
inline constexpr std::string_view kBuildCompiler = "unknown";
#endif

}  // namespace tools
