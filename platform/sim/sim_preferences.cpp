#include "platform/sim/sim_preferences.hpp"

#include <system_error>

#include "platform/sim/file_io.hpp"
#include "platform/sim/plain_name.hpp"
#include "pv/json.hpp"

namespace sim {

namespace {

std::string fileNameOf(std::string_view domain) { return std::string(domain) + ".json"; }

}  // namespace

SimPreferences::SimPreferences(FaultInjector& faults, std::string stateDir, std::string applicationDomain)
    : faults_(faults), stateDir_(std::move(stateDir)), applicationDomain_(std::move(applicationDomain)) {}

bool SimPreferences::usable(std::string_view domain) const {
    return !stateDir_.empty() && isPlainName(domain);
}

std::filesystem::path SimPreferences::directory() const {
    return std::filesystem::path(stateDir_) / "preferences";
}

void SimPreferences::setInitialValue(std::string_view domain, std::string_view key, pv::Value value) {
    std::lock_guard lock(mutex_);
    auto it = initial_.find(domain);
    if (it == initial_.end()) it = initial_.emplace(std::string(domain), pv::Dictionary()).first;
    it->second.set(key, std::move(value));
}

SimPreferences::Stored SimPreferences::readStored(std::string_view domain) const {
    Stored stored{pv::Dictionary(), false};
    const std::filesystem::path file = directory() / fileNameOf(domain);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return stored;
    std::string text, error;
    if (!readWholeFile(file, text, error)) {
        stored.corrupt = true;
        return stored;
    }
    pv::JsonReadResult parsed = pv::fromJson(text);
    if (!parsed.ok() || !parsed.value.isDictionary()) {
        stored.corrupt = true;
        return stored;
    }
    stored.values = parsed.value;
    return stored;
}

bool SimPreferences::writeStored(std::string_view domain, const Stored& stored) const {
    const std::filesystem::path dir = directory();
    if (stored.corrupt) {
        // Keep what could not be read for whoever wants to look at it.
        std::error_code ec;
        std::filesystem::rename(dir / fileNameOf(domain), dir / (fileNameOf(domain) + ".corrupt"), ec);
        if (ec) return false;
    }
    // A value nested too deep to read back is refused, not stored cut short.
    std::string text;
    if (!pv::appendJson(text, stored.values, {pv::JsonForm::typed, 2})) return false;
    text += '\n';
    std::string error;
    return writeFileAtomically(dir, fileNameOf(domain), text, error);
}

pv::Value SimPreferences::copyValue(std::string_view key, std::string_view domain) {
    if (faults_.shouldFail("prefs.copyValue")) return {};
    if (!usable(domain)) return {};
    std::lock_guard lock(mutex_);
    pv::Value value = readStored(domain).values.get(key);
    if (value.isNone()) {
        if (auto it = initial_.find(domain); it != initial_.end()) value = it->second.get(key);
    }
    return value.deepCopy();
}

bool SimPreferences::setValue(std::string_view key, const pv::Value& value, std::string_view domain) {
    if (faults_.shouldFail("prefs.setValue")) return false;
    if (!usable(domain)) return false;
    std::lock_guard lock(mutex_);
    Stored stored = readStored(domain);
    // A deep copy: the caller may go on changing its dictionary afterwards.
    stored.values.set(key, value.deepCopy());
    return writeStored(domain, stored);
}

bool SimPreferences::synchronize(std::string_view domain) {
    if (faults_.shouldFail("prefs.synchronize")) return false;
    if (!usable(domain)) return false;
    std::lock_guard lock(mutex_);
    return writeStored(domain, readStored(domain));
}

std::string SimPreferences::currentApplicationDomain() { return applicationDomain_; }

}  // namespace sim
