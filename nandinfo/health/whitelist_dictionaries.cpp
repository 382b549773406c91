#include "nandinfo/health/whitelisted.hpp"

namespace nandinfo {
namespace {

pv::Value buildSigDigDict(Whitelist which) {
    pv::Value dict = pv::Dictionary();
    for (const WhitelistEntry& entry : whitelistEntries(which)) dict.set(entry.key(), pv::I32(entry.digits));
    return dict;
}

}  // namespace

// Function-local statics: built on first use, once, even when several threads
// ask at the same time.
const pv::Value& WhitelistedRawNANDFTLCounters_SigDigDict() {
    static const pv::Value dict = buildSigDigDict(Whitelist::RawNANDFTLCounters);
    return dict;
}

const pv::Value& WhitelistedRawNANDMSPCounters_SigDigDict() {
    static const pv::Value dict = buildSigDigDict(Whitelist::RawNANDMSPCounters);
    return dict;
}

const pv::Value& WhitelistedStorageStats_SigDigDict() {
    static const pv::Value dict = buildSigDigDict(Whitelist::StorageStats);
    return dict;
}

}  // namespace nandinfo
