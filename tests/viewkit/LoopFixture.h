#pragma once

#include "FakePlatform.h"

#include <viewkit/JApplication.h>
#include <viewkit/JObject.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

enum class Backend
{
    Fake,
    Sdl,
};

// An object whose events a test decides.
class Probe : public JObject
{
public:
    std::function<bool(JEvent*)> mOnEvent;

    bool Event(JEvent* event) override { return mOnEvent ? mOnEvent(event) : JObject::Event(event); }
};

// One application per test, on the fake platform or on SDL's offscreen
// driver. A loop that never ends is stopped by a watchdog with the system
// quit, and the test fails.
class LoopTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Exec(target) under the watchdog; false when the watchdog ended it.
    [[nodiscard]] bool Exec(JObject* target);
    void PostSystemQuit();
    static void PostQuit(JObject* receiver);

    std::unique_ptr<FakePlatform> mFake;
    std::unique_ptr<JApplication> mApplication;
};

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
