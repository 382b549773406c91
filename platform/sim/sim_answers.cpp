#include "platform/sim/sim_answers.hpp"

namespace sim {

void SimAnswers::set(std::string_view key, pv::Value value) {
    std::lock_guard lock(mutex_);
    if (value.isNone()) {
        if (auto it = answers_.find(key); it != answers_.end()) answers_.erase(it);
        return;
    }
    answers_.insert_or_assign(std::string(key), std::move(value));
}

pv::Value SimAnswers::find(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = answers_.find(key);
    return it == answers_.end() ? pv::Value() : it->second;
}

pv::Value SimAnswers::copyAnswer(std::string_view key) {
    if (faults_.shouldFail("answers.copyAnswer")) return {};
    // The caller owns the copy: changing a dictionary it was given must not
    // change what the device answers next time.
    return find(key).deepCopy();
}

bool SimAnswers::boolAnswer(std::string_view key) {
    if (faults_.shouldFail("answers.boolAnswer")) return false;
    const pv::Value v = find(key);
    return v.isBool() && v.asBool();
}

std::int64_t SimAnswers::int64Answer(std::string_view key, std::int64_t defaultValue) {
    if (faults_.shouldFail("answers.int64Answer")) return defaultValue;
    const pv::Value v = find(key);
    if (!v.isNumber() || pv::isFloatType(v.numberType())) return defaultValue;
    return v.asI64();
}

}  // namespace sim
