#include "FontLocale.h"

#include <viewkit/JFontManager.h>

#include <gtest/gtest.h>

namespace {

// The font tests' program pins the locale before the font system starts, and
// ends the font system after its last test.
struct PinnedLocale : testing::Environment
{
    void SetUp() override { PinFontLocale(); }
    void TearDown() override { JFontManager::Fini(); }
};
const auto* const Locale = testing::AddGlobalTestEnvironment(new PinnedLocale);

} // namespace
