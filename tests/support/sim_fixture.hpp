// Test support for code that runs against the simulated device.
//
//   TEST_F(SimTest, ...)  a fresh sim::Device, installed as the current
//                         platform; TearDown fails the test when a registry
//                         handle is still live, then uninstalls it.
//   EXPECT_LOG(device, "diag", 6, "error", "No matching service found.");
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/device.hpp"
#include "platform/sim/profile.hpp"

// Fails the current test, listing them, when registry handles are still live.
void expectNoLeftoverHandles(const sim::SimRegistry& registry);
void expectNoLeftoverHandles(const sim::Device& device);

// Every recorded line as "CHANNEL[CATEGORY] LEVEL: TEXT", one per line, for
// failure messages.
std::string describeLogs(const sim::LogRecorder& logs);

// A device from profile text (buffer files are read relative to
// `directory`, or none when it is empty); fails the test and returns null when the profile is bad.
std::unique_ptr<sim::Device> loadProfileOrFail(std::string_view json, const std::string& directory = {},
                                               const sim::DeviceOptions& options = {});

// The one-line error of a profile that did not load; "" for one that did.
std::string loadError(const sim::ProfileResult& result);

// Every line of a JSON-lines file the device wrote, then of `unwritten` (lines
// the device holds for the file), each parsed back; the file may be missing.
// Fails the test on a line that is not JSON or lacks its line end.
std::vector<pv::Value> readJsonLines(const std::string& path, std::string_view unwritten = {});

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    sim::Device device;
};

// One line matching exactly (category -1 or an empty level match any).
#define EXPECT_LOG(device, channel, category, level, text)                                                      \
    EXPECT_TRUE((device).logs().contains((channel), (category), (level), (text)))                               \
        << "no line " << (channel) << "[" << (category) << "] " << (level) << ": " << (text) << "\nrecorded:\n" \
        << describeLogs((device).logs())

#define EXPECT_LOG_COUNT(device, channel, category, level, text, n)                                           \
    EXPECT_EQ((device).logs().count((channel), (category), (level), (text)), std::size_t(n))                  \
        << "lines " << (channel) << "[" << (category) << "] " << (level) << ": " << (text) << "\nrecorded:\n" \
        << describeLogs((device).logs())

#define EXPECT_NO_LOG(device, channel, category, level, text) \
    EXPECT_LOG_COUNT(device, channel, category, level, text, 0)
