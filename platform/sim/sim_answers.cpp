#include "platform/sim/sim_answers.hpp"

namespace sim {

pv::Value SimAnswers::copyAnswer(std::string_view key) {
    if (faults_.shouldFail("answers.copyAnswer")) return {};
    // The caller owns the copy: changing a dictionary it was given must not
    // change what the device answers next time.
    return answers_.get(key).deepCopy();
}

bool SimAnswers::boolAnswer(std::string_view key) {
    if (faults_.shouldFail("answers.boolAnswer")) return false;
    const pv::Value v = answers_.get(key);
    return v.isBool() && v.asBool();
}

std::int64_t SimAnswers::int64Answer(std::string_view key, std::int64_t defaultValue) {
    if (faults_.shouldFail("answers.int64Answer")) return defaultValue;
    const pv::Value v = answers_.get(key);
    if (!v.isNumber() || pv::isFloatType(v.numberType())) return defaultValue;
    return v.asI64();
}

}  // namespace sim
