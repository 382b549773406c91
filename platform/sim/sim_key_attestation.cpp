/*
 * Leads from key to public key to external representation, with the profile able to fail each step
 * by name. copyKey fetches the member once and hands it on to SimKey and then SimPublicKey, so the
 * later steps do not ask member_ again.
 */
#include "platform/sim/sim_key_attestation.hpp"

#include <string>

namespace sim {
namespace {

// What a failing step reports: the profile's description, or none when it
// gave none.
pv::Value stepError(const pv::Value& member) { return member.get("error"); }

// The "fails" entry holds a single text, so one profile makes at most one of the three steps fail.
bool stepFails(const pv::Value& member, std::string_view step) { return member.get("fails").str() == step; }

class SimPublicKey final : public platform::AttestationPublicKey {
public:
    explicit SimPublicKey(pv::Value member) : member_(std::move(member)) {}

    pv::Value copyExternalRepresentation(pv::Value& error) override {
        if (stepFails(member_, "externalRepresentation")) {
            error = stepError(member_);
            return {};
        }
        const pv::Value key = member_.get("publicKey");
        // A key that is missing or not data gives none and leaves error as the caller set it.
        return key.isData() ? key : pv::Value();
    }

private:
    pv::Value member_;
};

class SimKey final : public platform::AttestationKey {
public:
    explicit SimKey(pv::Value member) : member_(std::move(member)) {}

    // This step has no error to fill in, so null is all the caller learns.
    std::unique_ptr<platform::AttestationPublicKey> copyPublicKey() override {
        if (stepFails(member_, "publicKey")) return nullptr;
        return std::make_unique<SimPublicKey>(member_);
    }

private:
    pv::Value member_;
};

}  // namespace

std::unique_ptr<platform::AttestationKey> SimKeyAttestation::copyKey(int type, pv::Value& error) {
    if (faults_.shouldFail("keyAttestation.copyKey")) {
        error = pv::String("key attestation failed");
        return nullptr;
    }
    const pv::Value m = member_ ? member_() : pv::Value();
    // This check comes before the "key" step, so a type such as 1 is reported as missing even when
    // the profile makes that step fail.
    if (!m.isDictionary() || type != 0) {
        error = pv::String("no attestation key of type " + std::to_string(type));
        return nullptr;
    }
    if (stepFails(m, "key")) {
        error = stepError(m);
        return nullptr;
    }
    return std::make_unique<SimKey>(m);
}

}  // namespace sim
