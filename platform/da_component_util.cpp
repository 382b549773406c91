/*
 * Finds a registry service and turns one of its properties into bytes. The class and node-name
 * queries build a matching description and hand it to getMatchingDict, which gets the entry from
 * getIOService and converts the property with byteForm; IORegistryNameExists needs only the entry.
 * getIOregData goes its own way: it takes the first match without a validator and converts fewer
 * kinds of property. Failures come back as none, 0 or false rather than as an error code, so the
 * log is what tells the causes apart.
 */
#include "platform/da_component_util.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "platform/log_format.hpp"
#include "platform/registry_ref.hpp"
#include "platform/wire.hpp"

namespace platform {
namespace {

constexpr int kLogCategory = 6;

// Adds the optional key to a description as its "IONameMatch" criterion.
// False when the key is present but is not a name, so that nothing can match.
bool addOptionalKey(pv::Value& description, const pv::Value& optionalKey) {
    // No key is a success that leaves the description unchanged; only a key of the wrong kind
    // fails.
    if (optionalKey.isNone()) return true;
    if (!optionalKey.isString()) return false;
    description.set(kNameMatchKey, pv::Dictionary({{optionalKey.str(), pv::Bool(true)}}));
    return true;
}

pv::Value bytesOf(std::string_view text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    return pv::Data(std::span<const std::uint8_t>(p, text.size()));
}

pv::Value littleEndian64(std::int64_t v) {
    // The unsigned conversion keeps the two's complement bits, so -2 is stored as FE followed by
    // seven FF bytes.
    const auto u = static_cast<std::uint64_t>(v);
    std::array<std::uint8_t, 8> bytes{};
    platform::wire::storeLE(bytes, 0, u, bytes.size());
    return pv::Data(bytes);
}

// Catching everything here lets the search in getIOService go on to the next entry, and keeps an
// exception from leaving a noexcept function.
bool accepts(const DAComponentUtil::Validator& validator, Handle entry) noexcept {
    try {
        return validator(entry);
    } catch (...) {
        // A validator that cannot decide has not accepted the entry.
        return false;
    }
}

// The byte forms every query gives, each saying which kind it got.
pv::Value dataForm(std::span<const std::uint8_t> bytes) {
    diagLog(kLogCategory, DiagLevel::Debug, "   Got PVData");
    return pv::Data(bytes);
}

pv::Value stringForm(std::string_view text) {
    diagLog(kLogCategory, DiagLevel::Debug, "   Got PVString");
    return bytesOf(text);
}

pv::Value unsupportedForm() {
    diagLog(kLogCategory, DiagLevel::Error, "Unsupported type from ioreg");
    return {};
}

// The result's length depends on the property's kind: boolean true gives the single byte 01, while
// the integer 1 gives 01 and seven zero bytes.
pv::Value byteForm(const pv::Value& property) {
    if (property.isData()) return dataForm(property.bytes());
    if (property.isString()) return stringForm(property.str());
    if (property.isBool()) {
        const std::array<std::uint8_t, 1> byte{static_cast<std::uint8_t>(property.asBool() ? 1 : 0)};
        diagLog(kLogCategory, DiagLevel::Debug, "   Got Boolean");
        return pv::Data(byte);
    }
    // Floating-point numbers are refused rather than cut to an integer, so 2.5 ends as none.
    if (property.isNumber() && !pv::isFloatType(property.numberType())) return littleEndian64(property.asI64());
    return unsupportedForm();
}

}  // namespace

DAComponentUtil& DAComponentUtil::sharedInstance() {
    static DAComponentUtil instance;
    return instance;
}

pv::Value DAComponentUtil::getIORegistryClass(std::string_view className, std::string_view property,
                                              const pv::Value& optionalKey, const Validator& classValidator) {
    // A description of none needs no check here: getIOService logs it and returns 0, which
    // getMatchingDict turns into none.
    const pv::Value matching = registry().serviceMatching(className);
    return getMatchingDict(matching, property, optionalKey, classValidator);
}

pv::Value DAComponentUtil::getIORegistryName(std::string_view nodeName, std::string_view property,
                                             const pv::Value& optionalKey, const Validator& classValidator) {
    const pv::Value matching = registry().serviceNameMatching(nodeName);
    return getMatchingDict(matching, property, optionalKey, classValidator);
}

bool DAComponentUtil::IORegistryNameExists(std::string_view nodeName, const pv::Value& optionalKey,
                                           const Validator& passingValidator) {
    const pv::Value matching = registry().serviceNameMatching(nodeName);
    // getIOService passes ownership of the entry, so it is held here even though only its
    // existence is reported.
    const RegistryRef service(registry(), getIOService(matching, optionalKey, passingValidator));
    return static_cast<bool>(service);
}

Handle DAComponentUtil::getIOService(const pv::Value& matching, const pv::Value& optionalKey,
                                     const Validator& optionalClassValidator) {
    if (matching.isNone()) {
        diagLog(kLogCategory, DiagLevel::Error, "Class/name not found");
        return 0;
    }
    // The caller's description stays as it was, whatever the key adds.
    pv::Value description = matching.deepCopy();
    // A key that is not a string ends the search before the registry is asked. Nothing is logged
    // at this point; getMatchingDict reports it as a service not found.
    if (!addOptionalKey(description, optionalKey)) return 0;

    Registry& reg = registry();
    Handle iteratorHandle = 0;
    if (reg.getMatchingServices(description, iteratorHandle) != kSuccess) return 0;
    const RegistryRef iterator(reg, iteratorHandle);
    // The handle starts at 0, so a successful call that supplies no iterator also ends as no
    // match.
    if (!iterator) return 0;

    while (true) {
        // Each turn has its own RegistryRef, so a rejected entry is not held while the next one is
        // fetched. A zero handle marks the end of the matches.
        RegistryRef entry(reg, reg.iteratorNext(iterator.get()));
        if (!entry) return 0;
        // An empty validator takes the first entry. One that refuses two entries and accepts the
        // third gets the third, and later ones are not fetched. take() passes the handle to the
        // caller, who must release it.
        if (!optionalClassValidator || accepts(optionalClassValidator, entry.get())) return entry.take();
    }
}

pv::Value DAComponentUtil::getMatchingDict(const pv::Value& matching, std::string_view property,
                                           const pv::Value& optionalKey, const Validator& optionalClassValidator) {
    Registry& reg = registry();
    const RegistryRef service(reg, getIOService(matching, optionalKey, optionalClassValidator));
    if (!service) {
        diagLog(kLogCategory, DiagLevel::Error, "IO service not found");
        return {};
    }
    const pv::Value value = reg.copyProperty(service.get(), property);
    if (value.isNone()) {
        diagLog(kLogCategory, DiagLevel::Error, "ioreg entry does not exist");
        return {};
    }
    return byteForm(value);
}

pv::Value DAComponentUtil::getIOregData(const char* className, std::string_view property, std::int32_t length,
                                        const pv::Value& optionalKey) {
    const std::string_view name = className != nullptr ? std::string_view(className) : std::string_view();
    // A null class name appears in the log as "(null)" and leaves the description none, so it
    // exits as a class not found without querying the registry.
    const std::string_view shown = className != nullptr ? name : std::string_view("(null)");
    Registry& reg = registry();
    pv::Value matching = className != nullptr ? reg.serviceMatching(name) : pv::Value{};
    if (matching.isNone()) {
        diagLog(kLogCategory, DiagLevel::Error, "Class %s not found", shown);
        return {};
    }
    // The description was made in this call, so the key is added to it directly, without the copy
    // getIOService needs. A key that is not a string gives handle 0 and ends as a service not
    // found.
    const RegistryRef service(reg, addOptionalKey(matching, optionalKey) ? reg.getMatchingService(matching) : 0);
    if (!service) {
        diagLog(kLogCategory, DiagLevel::Error, "IO service for %s not found", shown);
        return {};
    }
    const pv::Value value = reg.copyProperty(service.get(), property);
    if (value.isNone()) {
        diagLog(kLogCategory, DiagLevel::Error, "ioreg entry %@ does not exist", property);
        return {};
    }
    if (value.isData()) {
        const auto bytes = value.bytes();
        // With 10 bytes of data, a length of 4 gives 4 bytes and 20 gives all 10; 0 or -1 gives
        // empty data, not none. The sign is tested before the cast, which would turn -1 into a
        // huge size and let everything through.
        const std::size_t take = length < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), bytes.size());
        return dataForm(bytes.first(take));
    }
    if (value.isString()) return stringForm(value.str());
    // Booleans and integers end here too, unlike in byteForm.
    return unsupportedForm();
}

}  // namespace platform
