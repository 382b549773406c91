// The simulated registry on its own, with a fault injector and a driver that
// records what reaches it. Every test ends with no handle left over.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/device.hpp"
#include "support/sim_fixture.hpp"

namespace registry_test {

using platform::Handle;
using platform::Status;

// A driver whose answers are set through its public fields. Each call is recorded first, then the
// reply is written, then the chosen status is returned, so a reply is written even when the status
// is an error.
class RecordingDriver final : public sim::Driver {
public:
    // Inputs are copied, because the spans passed to the driver are valid only during the call. A
    // capacity of 0 can also mean that no size pointer was given.
    struct Call {
        std::string method;  // "struct", "scalar", "method"
        std::uint32_t selector = 0;
        std::vector<std::uint8_t> structInput;
        std::vector<std::uint64_t> scalarInput;
        std::size_t structCapacity = 0;
        std::uint32_t scalarCapacity = 0;
    };

    Status open(std::uint32_t type) override {
        openTypes.push_back(type);
        return openStatus;
    }

    Status callStruct(std::uint32_t selector, std::span<const std::uint8_t> input, void* output,
                      std::size_t* outputSize) override {
        // Must come before writeBytes, which replaces the capacity behind outputSize with the size
        // of the reply.
        Call c{"struct", selector, {input.begin(), input.end()}, {}, outputSize ? *outputSize : 0, 0};
        calls.push_back(c);
        writeBytes(output, outputSize);
        return status;
    }

    Status callScalar(std::uint32_t selector, std::span<const std::uint64_t> input, std::uint64_t* output,
                      std::uint32_t* outputCount) override {
        Call c{"scalar", selector, {}, {input.begin(), input.end()}, 0, outputCount ? *outputCount : 0};
        calls.push_back(c);
        writeScalars(output, outputCount);
        return status;
    }

    Status callMethod(std::uint32_t selector, std::span<const std::uint64_t> scalarInput,
                      std::span<const std::uint8_t> structInput, std::uint64_t* scalarOutput,
                      std::uint32_t* scalarOutputCount, void* structOutput, std::size_t* structOutputSize) override {
        Call c{"method",
               selector,
               {structInput.begin(), structInput.end()},
               {scalarInput.begin(), scalarInput.end()},
               structOutputSize ? *structOutputSize : 0,
               scalarOutputCount ? *scalarOutputCount : 0};
        calls.push_back(c);
        writeScalars(scalarOutput, scalarOutputCount);
        writeBytes(structOutput, structOutputSize);
        return status;
    }

    Status openStatus = platform::kSuccess;
    Status status = platform::kSuccess;
    std::vector<std::uint8_t> replyBytes;     // written up to the capacity
    std::vector<std::uint64_t> replyScalars;  // written up to the capacity
    std::optional<std::size_t> claimedBytes;  // size reported instead of the bytes written
    // Count reported instead of the number of scalars written; unset means the true number.
    std::optional<std::uint32_t> claimedScalars;
    std::vector<std::uint32_t> openTypes;
    std::vector<Call> calls;

private:
    void writeBytes(void* output, std::size_t* size) {
        if (size == nullptr) return;
        // Copies no more than fits. With room for 4 and a reply of 6 bytes, 4 are copied, and 4 is
        // reported unless claimedBytes says otherwise.
        const std::size_t n = std::min(*size, replyBytes.size());
        // An empty reply may have a null data pointer, and memcpy must not be given one even for
        // zero bytes.
        if (n > 0) std::memcpy(output, replyBytes.data(), n);
        *size = claimedBytes.value_or(n);
    }
    void writeScalars(std::uint64_t* output, std::uint32_t* count) {
        if (count == nullptr) return;
        const std::uint32_t n = std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(replyScalars.size()));
        std::copy_n(replyScalars.begin(), n, output);
        *count = claimedScalars.value_or(n);
    }
};

// A derived fixture that has its own TearDown must give back its handles first and then call this
// one.
class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override { expectNoLeftoverHandles(reg); }

    // Adds an entry; the id doubles as the node name unless one is given.
    void add(std::string id, std::string className, std::string parent = "",
             std::vector<std::string> planes = {"IOService"}, pv::Value properties = {},
             std::shared_ptr<sim::Driver> driver = nullptr) {
        sim::EntryDescriptor descriptor;
        // Copied here and moved only into the name two lines below; moving it at this point would
        // leave the node name empty or unspecified.
        descriptor.id = id;
        descriptor.className = std::move(className);
        descriptor.name = std::move(id);
        descriptor.parent = std::move(parent);
        descriptor.planes = std::move(planes);
        descriptor.properties = std::move(properties);
        descriptor.driver = std::move(driver);
        const diag::Status added = reg.addEntry(std::move(descriptor));
        // A failed ASSERT returns from this helper only, so the test itself continues without the
        // entry.
        ASSERT_TRUE(added) << added.message();
    }

    // Node names of every entry an iterator yields, each released at once.
    std::vector<std::string> drain(Handle iterator) {
        std::vector<std::string> names;
        // Ends on handle 0. The iterator itself is not released here; that stays with the caller.
        while (Handle e = reg.iteratorNext(iterator)) {
            names.push_back(reg.nodeName(e));
            EXPECT_EQ(reg.release(e), platform::kSuccess);
        }
        return names;
    }

    // Node names of all services that fit the description, in the order the iterator yields them.
    // A failed lookup is reported, and the iterator is released again.
    std::vector<std::string> matchingNames(const pv::Value& matching) {
        Handle it = 0;
        EXPECT_EQ(reg.getMatchingServices(matching, it), platform::kSuccess);
        auto names = drain(it);
        EXPECT_EQ(reg.release(it), platform::kSuccess);
        return names;
    }

    // Same as above for the entries of one plane; recursive is passed on to the iterator
    // unchanged.
    std::vector<std::string> planeNames(std::string_view plane, bool recursive) {
        Handle it = 0;
        EXPECT_EQ(reg.createIterator(plane, recursive, it), platform::kSuccess);
        auto names = drain(it);
        EXPECT_EQ(reg.release(it), platform::kSuccess);
        return names;
    }

    // The first service of a class, as a handle the test must release.
    Handle service(std::string_view className) { return reg.getMatchingService(reg.serviceMatching(className)); }

    // Declared before the registry because members are built in this order and the registry is
    // built from it. The registry keeps using this very object, so what a test sets here applies
    // to its next call.
    sim::FaultInjector faults;
    sim::SimRegistry reg{faults};
};

using Names = std::vector<std::string>;

}  // namespace registry_test
