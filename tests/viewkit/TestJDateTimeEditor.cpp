/*
 * Tests a date-time editor and a time-range editor side by side, built in a window that counts the
 * wheel events reaching it. MakeEditors places the date-time editor at the window's top and the
 * time range 50 pixels lower, and InWindow, PressField and FieldRect turn a field number into a
 * window point by that offset. Values gathers all nine numbers into one vector, date-time first,
 * and Field picks one out of it. The tests cover clamping setters, typed digits, the up and down
 * buttons, the wheel, focus, disabling and the shared arrow images.
 */
#include "FakeInput.h"

#include <corekit/JVector.h>
#include <viewkit/JDateTimeEditor.h>
#include <viewkit/JTimeRangeEditor.h>

#include <memory>

namespace {
// Receives the wheel events that an editor passes on.
class WheelCounter : public JWidget
{
public:
    // Counts and consumes every wheel event; as the editors' parent, this window sees only the
    // wheel events an editor passes on, so mWheels counts those.
    bool Event(JEvent* event) override
    {
        if (event->Type() == JEvent::MouseWheel) {
            ++mWheels;
            return true;
        }
        return JWidget::Event(event);
    }
    int mWheels = 0;
};

// Rounds down: {0, 0, 151, 24} gives {75, 12}.
JPoint Centre(const JRect& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class EditorTest : public FakeInputTest
{
protected:
    void SetUp() override
    {
        mWindow.SetWindowFlags(JWindowFlagWindow);
        mWindow.SetGeometry({0, 0, 299, 99});
        MakeEditors();
    }

    // Deleting first leaves one editor of each kind per call; on the first call both pointers are
    // null, and deleting null does nothing.
    void MakeEditors()
    {
        delete mDateTime;
        delete mTimeRange;
        mDateTime = new JDateTimeEditor(&mWindow);
        mDateTime->SetGeometry({0, 0, 151, 24});
        mTimeRange = new JTimeRangeEditor(&mWindow);
        mTimeRange->SetGeometry({0, 50, 119, 74});
    }

    // Time-range fields start at index 5 because its four values follow the five date-time ones in
    // Values: time-range field 2 reads index 7, EndHour.
    int Field(bool dateTime, int field) const { return Values()[dateTime ? field : 5 + field]; }
    static const JRect& FieldRect(bool dateTime, int field)
    {
        // The rectangles are static tables in editor coordinates, so field must be a valid index
        // into the chosen table.
        return dateTime ? JDateTimeEditor::DateTimeRect[field] : JTimeRangeEditor::HourMinuteRect[field];
    }
    void PressField(bool dateTime, int field)
    {
        Click(&mWindow, InWindow(dateTime, Centre(FieldRect(dateTime, field))));
    }

    JFieldEditor* Editor(bool dateTime) const
    {
        // The cast gives both branches of the conditional the common base type.
        return dateTime ? static_cast<JFieldEditor*>(mDateTime) : mTimeRange;
    }
    // The 50 matches the time-range editor's top set in MakeEditors.
    JPoint InWindow(bool dateTime, JPoint point) const { return {point.x, point.y + (dateTime ? 0 : 50)}; }
    JVector<int> Values() const
    {
        return {mDateTime->Year(),         mDateTime->Month(),    mDateTime->Day(),
                mDateTime->Hour(),         mDateTime->Minute(),   mTimeRange->StartHour(),
                mTimeRange->StartMinute(), mTimeRange->EndHour(), mTimeRange->EndMinute()};
    }

    WheelCounter mWindow;
    JDateTimeEditor* mDateTime = nullptr;
    JTimeRangeEditor* mTimeRange = nullptr;
};
} // namespace

TEST_F(EditorTest, SettersClampEveryField)
{
    EXPECT_EQ(Values(), (JVector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The size stays 152 x 25 even after a larger geometry is set.
    EXPECT_EQ(mDateTime->Geometry().Size(), (JSize{152, 25}));
    mDateTime->SetGeometry({0, 0, 300, 300});
    EXPECT_EQ(mDateTime->Geometry().Size(), (JSize{152, 25}));
    EXPECT_EQ(mTimeRange->Geometry().Size(), (JSize{120, 25}));

    mDateTime->SetDateTime(2024, 13, 0, 25, -5);
    mTimeRange->SetTimeRange(22, 0, 6, 30);
    // Each value is clamped separately: month 13 becomes 12, day 0 becomes 1, hour 25 becomes 23,
    // minute -5 becomes 0.
    EXPECT_EQ(Values(), (JVector<int>{2024, 12, 1, 23, 0, 22, 0, 6, 30}));
    mDateTime->SetYear(12000);
    mDateTime->SetMonth(-1);
    mDateTime->SetDay(40);
    mDateTime->SetHour(-1);
    mDateTime->SetMinute(60);
    mTimeRange->SetStartTime(24, 60);
    mTimeRange->SetEndTime(-1, -1);
    // Year 12000 clamps to 9999 and SetStartTime(24, 60) to 23:59.
    EXPECT_EQ(Values(), (JVector<int>{9999, 1, 31, 0, 59, 23, 59, 0, 0}));
    mTimeRange->SetStartHour(-4);
    mTimeRange->SetStartMinute(75);
    mTimeRange->SetEndHour(99);
    mTimeRange->SetEndMinute(7);
    EXPECT_EQ(Values(), (JVector<int>{9999, 1, 31, 0, 59, 0, 59, 23, 7}));

    // Field numbers 7, -1, 9 and -2 match no field, so these calls change nothing, as the next
    // check shows.
    for (bool dateTime : {true, false}) {
        Editor(dateTime)->SetSelectedTime(7, 5);
        Editor(dateTime)->SetSelectedTime(-1, 5);
        Editor(dateTime)->IncreaseSelectedTime(9);
        Editor(dateTime)->DecreaseSelectedTime(-2);
    }
    EXPECT_EQ(Values(), (JVector<int>{9999, 1, 31, 0, 59, 0, 59, 23, 7}));
    // Already at 9999 and 1, the year cannot rise nor the month fall.
    mDateTime->IncreaseSelectedTime(JDateTimeEditor::YearField);
    mDateTime->DecreaseSelectedTime(JDateTimeEditor::MonthField);
    mTimeRange->SetSelectedTime(JTimeRangeEditor::EndMinuteField, 99);
    EXPECT_EQ(Values(), (JVector<int>{9999, 1, 31, 0, 59, 0, 59, 23, 59}));
}

// Digits shift in from the right until the field is full; the next digit
// starts it again. Keys 0-9 are the main keyboard's digits, 43-52 the keypad's.
TEST_F(EditorTest, TypingSequences)
{
    struct Case
    {
        bool dateTime;
        int field;
        int start;
        JVector<uint32_t> keys;
        JVector<int> values;
    };
    const Case cases[] = {
        {true, JDateTimeEditor::YearField, 0, {2, 0, 2, 4, 7}, {2, 20, 202, 2024, 7}},
        {true, JDateTimeEditor::YearField, 0, {45, 43, 45, 47}, {2, 20, 202, 2024}},
        {true, JDateTimeEditor::MonthField, 0, {0, 1, 3}, {1, 11, 3}},
        {true, JDateTimeEditor::MonthField, 1, {5, 0}, {12, 1}},
        {true, JDateTimeEditor::DayField, 3, {4, 5}, {31, 5}},
        {true, JDateTimeEditor::HourField, 0, {2, 5, 43}, {2, 23, 0}},
        {true, JDateTimeEditor::MinuteField, 0, {1, 2, 3}, {1, 12, 3}},
        {false, JTimeRangeEditor::StartHourField, 0, {2, 5}, {2, 23}},
        {false, JTimeRangeEditor::StartMinuteField, 0, {1, 2, 3}, {1, 12, 3}},
        {false, JTimeRangeEditor::EndHourField, 9, {9, 52}, {23, 9}},
        {false, JTimeRangeEditor::EndMinuteField, 5, {9, 9}, {59, 9}},
    };
    for (const Case& c : cases) {
        // A new editor holds zeros, which the setters never produce.
        MakeEditors();
        JFieldEditor* editor = Editor(c.dateTime);
        // Zero is skipped because a fresh editor already holds it.
        if (c.start != 0)
            editor->SetSelectedTime(c.field, c.start);
        PressField(c.dateTime, c.field);
        EXPECT_EQ(JApplication::FocusWidget(), editor);
        JVector<int> seen;
        for (uint32_t key : c.keys) {
            Key(&mWindow, key);
            // One value is recorded after each key, so the year case reads 2, 20, 202, 2024, then
            // 7 as the fifth digit starts the field again; month from 1 takes 5 to make 15, which
            // clamps to 12.
            seen.Append(Field(c.dateTime, c.field));
        }
        EXPECT_EQ(seen, c.values) << c.dateTime << " field " << c.field;
    }
}

TEST_F(EditorTest, ButtonsAndWheelStopAtTheEnds)
{
    // Each case starts a field at its limit or one step from it.
    mDateTime->SetDateTime(0, 12, 31, 23, 59);
    mTimeRange->SetTimeRange(0, 0, 23, 59);
    struct Case
    {
        bool dateTime;
        int field;
        int step;
        int afterButton;
        int afterWheel;
    };
    const Case cases[] = {
        {true, JDateTimeEditor::MonthField, 1, 12, 12},
        {true, JDateTimeEditor::YearField, -1, 0, 0},
        {true, JDateTimeEditor::DayField, 1, 31, 31},
        {true, JDateTimeEditor::MinuteField, -1, 58, 57},
        {false, JTimeRangeEditor::StartHourField, -1, 0, 0},
        {false, JTimeRangeEditor::EndMinuteField, 1, 59, 59},
        {false, JTimeRangeEditor::StartMinuteField, 1, 1, 2},
    };
    for (const Case& c : cases) {
        PressField(c.dateTime, c.field);
        JRect button = c.dateTime ? JDateTimeEditor::UpButtonRect : JTimeRangeEditor::UpButtonRect;
        if (c.step < 0)
            button = c.dateTime ? JDateTimeEditor::DownButtonRect : JTimeRangeEditor::DownButtonRect;
        // The button's own corner counts.
        Click(&mWindow, InWindow(c.dateTime, {button.right, button.bottom}));
        EXPECT_EQ(Field(c.dateTime, c.field), c.afterButton) << c.field;
        // A wheel delta of three moves a field by one: minute 58 goes to 57, and start minute 1 to
        // 2.
        Wheel(&mWindow, InWindow(c.dateTime, {5, 5}), c.step * 3);
        EXPECT_EQ(Field(c.dateTime, c.field), c.afterWheel) << c.field;
    }
    // A selected field consumes the wheel, so none reaches the parent.
    EXPECT_EQ(mWindow.mWheels, 0);
}

TEST_F(EditorTest, WithoutASelectedFieldNothingChanges)
{
    mDateTime->SetDateTime(2024, 6, 15, 12, 30);
    mTimeRange->SetTimeRange(8, 0, 17, 30);
    JVector<int> before = Values();
    for (bool dateTime : {true, false}) {
        // A press on a separator ends a selection.
        PressField(dateTime, 1);
        Click(&mWindow, InWindow(dateTime, Centre(dateTime ? JDateTimeEditor::SlashRect1
                                                           : JTimeRangeEditor::SeparateRectRect)));
        Click(&mWindow, InWindow(dateTime, Centre(dateTime ? JDateTimeEditor::UpButtonRect
                                                           : JTimeRangeEditor::UpButtonRect)));
        Click(&mWindow, InWindow(dateTime, Centre(dateTime ? JDateTimeEditor::DownButtonRect
                                                           : JTimeRangeEditor::DownButtonRect)));
        // With no field selected, neither the digit 5 nor the buttons change anything.
        Key(&mWindow, 5);
        Wheel(&mWindow, InWindow(dateTime, {5, 5}), 1);
    }
    EXPECT_EQ(Values(), before);
    // Not consumed: the wheel goes on to the parent.
    EXPECT_EQ(mWindow.mWheels, 2);
}

TEST_F(EditorTest, LosingTheFocusEndsTheSelection)
{
    mDateTime->SetDateTime(2024, 6, 15, 12, 30);
    PressField(true, JDateTimeEditor::HourField);
    PressField(false, JTimeRangeEditor::EndHourField);
    EXPECT_EQ(JApplication::FocusWidget(), mTimeRange);
    // Focus moves to the date-time editor without a press, so its Hour selection is gone and the
    // key 9 leaves the hour at 12.
    JApplication::SetFocus(mDateTime);
    Key(&mWindow, 9);
    EXPECT_EQ(mDateTime->Hour(), 12);
}

TEST_F(EditorTest, DisabledEditorsIgnorePressesAndOnlyTheTimeRangeKeepsItsHighlight)
{
    mWindow.SetVisible(true);
    for (bool dateTime : {true, false}) {
        JFieldEditor* editor = Editor(dateTime);
        // Field 0 is selected before disabling, to show whether the highlight survives.
        editor->SetSelectedItemBackColor(0xFFFF0000);
        PressField(dateTime, 0);
        editor->SetEnabled(false);
        // Pressing and typing while disabled must neither select field 1 nor change it.
        PressField(dateTime, 1);
        Key(&mWindow, 7);
        mWindow.RequestUpdate(mWindow.LocalRect(), true);
        JPoint corner = InWindow(dateTime, FieldRect(dateTime, 0).TopLeft());
        // Each frame-buffer row is 300 pixels, the window's width; the date-time corner reads 0
        // while the time range's keeps the red highlight.
        uint32_t pixel = Native(&mWindow)->mFrameBuffer[corner.y * 300 + corner.x];
        EXPECT_EQ(pixel, dateTime ? 0u : 0xFFFF0000u) << dateTime;
        // The press on the disabled editor selected nothing.
        EXPECT_EQ(Field(dateTime, 1), 0) << dateTime;
    }
}

// Both classes share the caches: one colour is made once for every editor.
TEST_F(EditorTest, ArrowColoursComeFromSharedCaches)
{
    // No arrow image exists until a colour is set.
    EXPECT_TRUE(mDateTime->UpButtonNormal().IsEmpty());
    EXPECT_TRUE(mDateTime->DownButtonDisabled().IsEmpty());
    mDateTime->SetButtonColorNormal(0xFF123456);
    mTimeRange->SetButtonColorNormal(0xFF123456);
    mDateTime->SetButtonColorDisable(0xFF808080);
    mTimeRange->SetButtonColorDisable(0xFF808080);
    EXPECT_EQ(mDateTime->ButtonColorNormal(), 0xFF123456u);
    EXPECT_EQ(mTimeRange->ButtonColorDisable(), 0xFF808080u);
    EXPECT_FALSE(mDateTime->UpButtonNormal().IsEmpty());
    // Matching Pixel() results across the two classes show one image per colour and direction,
    // while up and down differ.
    EXPECT_EQ(mDateTime->UpButtonNormal().Pixel(), mTimeRange->UpButtonNormal().Pixel());
    EXPECT_EQ(mDateTime->DownButtonNormal().Pixel(), mTimeRange->DownButtonNormal().Pixel());
    EXPECT_EQ(mDateTime->UpButtonDisabled().Pixel(), mTimeRange->UpButtonDisabled().Pixel());
    EXPECT_NE(mDateTime->UpButtonNormal().Pixel(), mDateTime->DownButtonNormal().Pixel());
    EXPECT_EQ(mDateTime->UpButtonNormal().Width(), 9);
    EXPECT_EQ(mDateTime->UpButtonNormal().Height(), 6);
    // Painted arrows appear in their rectangle.
    mWindow.SetVisible(true);
    mWindow.RequestUpdate(mWindow.LocalRect(), true);
    const JVector<uint32_t>& pixels = Native(&mWindow)->mFrameBuffer;
    bool found = false;
    // Bounds are inclusive, so the loop runs to right and bottom.
    for (int y = JDateTimeEditor::UpButtonRect.top; y <= JDateTimeEditor::UpButtonRect.bottom; ++y)
        for (int x = JDateTimeEditor::UpButtonRect.left; x <= JDateTimeEditor::UpButtonRect.right; ++x)
            found = found || pixels[y * 300 + x] == 0xFF123456u;
    EXPECT_TRUE(found);
}
