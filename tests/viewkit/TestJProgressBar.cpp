#include "FakeInput.h"

#include <viewkit/JProgressBar.h>

namespace {

class ProgressBarTest : public FakeInputTest
{
protected:
    // The filled columns of row 5 of a 201-pixel-wide bar at the value.
    int FilledColumns(int value)
    {
        mBar->SetValue(value);
        mWindow.RequestUpdate(mWindow.LocalRect(), true);
        int filled = 0;
        for (int x = 0; x < 300; ++x) {
            const uint32_t pixel = Native(&mWindow)->mFrameBuffer[5 * 300 + x];
            if (pixel == Fill) {
                EXPECT_EQ(x, filled) << "the fill starts at the left and has no gap";
                ++filled;
            } else {
                EXPECT_EQ(pixel, x < 201 ? Back : 0u) << x;
            }
        }
        return filled;
    }

    static constexpr uint32_t Fill = 0xFF00FF00;
    static constexpr uint32_t Back = 0xFF0000FF;
    JWidget mWindow;
    JProgressBar* mBar = nullptr;
};

} // namespace

// The fill is the value's share of the width, from nothing at 0 to the whole
// width at 100, and no wider beyond.
TEST_F(ProgressBarTest, FillsItsShareOfTheWidthUpToTheWhole)
{
    mWindow.SetWindowFlags(JWindowFlagWindow);
    mWindow.SetGeometry({100, 100, 399, 119});
    mBar = new JProgressBar(&mWindow);
    mBar->SetGeometry({0, 0, 200, 19});
    mBar->SetBackColor(Back);
    mBar->SetForeColor(Fill);
    mWindow.SetVisible(true);
    const std::pair<int, int> cases[] = {{-1, 0},   {0, 0},     {1, 2},     {50, 100},
                                         {99, 198}, {100, 201}, {101, 201}, {1000, 201}};
    for (auto [value, columns] : cases)
        EXPECT_EQ(FilledColumns(value), columns) << value;
}
