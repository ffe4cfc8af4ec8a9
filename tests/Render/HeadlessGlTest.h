#pragma once
// Base fixture for suites that draw with GL: one headless context (Mesa
// llvmpipe on build machines) per suite, made current before each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Render/EglHeadlessContext.h"

namespace orvane::testing {

class HeadlessGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        context() = platform::EglHeadlessContext::create(&error);
        ASSERT_NE(context(), nullptr) << error;
    }
    static void TearDownTestSuite() { context().reset(); }
    /// Derived fixtures call this first and stop on a fatal failure.
    void SetUp() override {
        ASSERT_NE(context(), nullptr);
        ASSERT_TRUE(context()->makeCurrent());
    }

private:
    static std::unique_ptr<platform::EglHeadlessContext>& context() {
        static std::unique_ptr<platform::EglHeadlessContext> shared;
        return shared;
    }
};

}  // namespace orvane::testing
