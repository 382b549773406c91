// A device without an I/O registry: nothing is found, nothing can be opened,
// and every call reports that the service is not supported.
#include "platform/registry.hpp"

namespace platform {
namespace {

// Answers registry calls with failure, touching no device and keeping no state. Lookups give an
// empty value, an empty string or a zero handle, and calls with a status give kErrorUnsupported.
// Handles and sizes passed out are zeroed first, so a caller that overlooks the status still reads
// zero; the two clear overloads do this for the call methods.
void clear(std::size_t* size) {
    if (size != nullptr) *size = 0;
}

void clear(std::uint32_t* count) {
    if (count != nullptr) *count = 0;
}

class NoRegistry final : public Registry {
public:
    pv::Value serviceMatching(std::string_view) override { return {}; }
    pv::Value serviceNameMatching(std::string_view) override { return {}; }
    Handle getMatchingService(const pv::Value&) override { return 0; }
    Status getMatchingServices(const pv::Value&, Handle& iterator) override {
        iterator = 0;
        return kErrorUnsupported;
    }
    Status createIterator(std::string_view, bool, Handle& iterator) override {
        iterator = 0;
        return kErrorUnsupported;
    }
    // Zero from the first call on, so a loop that runs until a zero handle never enters its body.
    Handle iteratorNext(Handle) override { return 0; }
    bool iteratorIsValid(Handle) override { return false; }
    void iteratorReset(Handle) override {}
    pv::Value copyProperty(Handle, std::string_view) override { return {}; }
    pv::Value searchProperty(Handle, std::string_view, std::string_view, bool) override { return {}; }
    std::string className(Handle) override { return {}; }
    std::string nodeName(Handle) override { return {}; }
    Status release(Handle) override { return kErrorUnsupported; }
    Status open(Handle, std::uint32_t, Handle& connection) override {
        connection = 0;
        return kErrorUnsupported;
    }
    Status close(Handle) override { return kErrorUnsupported; }
    Status callStructMethod(Handle, std::uint32_t, std::span<const std::uint8_t>, void*,
                            std::size_t* outputSize) override {
        // Only the size is reset. The output buffer is not written, so its bytes mean nothing
        // after this call.
        clear(outputSize);
        return kErrorUnsupported;
    }
    Status callScalarMethod(Handle, std::uint32_t, std::span<const std::uint64_t>, std::uint64_t*,
                            std::uint32_t* outputCount) override {
        clear(outputCount);
        return kErrorUnsupported;
    }
    Status callMethod(Handle, std::uint32_t, std::span<const std::uint64_t>, std::span<const std::uint8_t>,
                      std::uint64_t*, std::uint32_t* scalarOutputCount, void*,
                      std::size_t* structOutputSize) override {
        // Each pointer may be null on its own: with no scalar count and a struct size of 64, the
        // size still becomes 0.
        clear(scalarOutputCount);
        clear(structOutputSize);
        return kErrorUnsupported;
    }
};

}  // namespace

Registry& Registry::standIn() {
    // Built on the first call and kept until the program exits; callers borrow the reference and
    // must not delete it.
    static NoRegistry instance;
    return instance;
}

}  // namespace platform
