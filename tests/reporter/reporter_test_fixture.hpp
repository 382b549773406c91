// A simulated device installed as the current platform for one test, checked
// at the end for registry handles the test left behind.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "platform/sim/device.hpp"

class ReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_unique<sim::Device>();
        device_->install();
    }
    void TearDown() override {
        EXPECT_EQ(device_->registry().live().total(), 0u);
        platform::setCurrent(nullptr);
        device_.reset();
    }
    sim::Device& device() const { return *device_; }

private:
    std::unique_ptr<sim::Device> device_;
};
