// The project's error convention for the platform layer and everything above
// it: diag::Status, diag::Reason and diag::Result<T> (pv/result.hpp), whose
// status code is the platform's own.
#pragma once

#include <type_traits>

#include "platform/types.hpp"
#include "pv/result.hpp"

static_assert(std::is_same_v<diag::Status::Code, platform::Status>,
              "a Status carries the platform's status code as it is");
static_assert(platform::kSuccess == 0, "a Status without a code holds 0");
