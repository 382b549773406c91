// The device-answer service: questions about the device by key.
#pragma once

#include <cstdint>
#include <string_view>

#include "pv/value.hpp"

namespace platform {

class Answers {
public:
    virtual ~Answers() = default;
    // What the current platform hands out when it lacks this service.
    static Answers& standIn();
    // The answer, owned by the caller, or none.
    virtual pv::Value copyAnswer(std::string_view key) = 0;
    // A missing or non-boolean answer reads as false.
    virtual bool boolAnswer(std::string_view key) = 0;
    // A missing or non-integer answer reads as the default.
    virtual std::int64_t int64Answer(std::string_view key, std::int64_t defaultValue) = 0;
};

}  // namespace platform
