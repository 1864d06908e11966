#pragma once

#include <corekit/JString.h>
#include <viewkit/JGeometry.h>

#include <cstdint>
#include <functional>
#include <utility>

// Events are plain records without virtual functions: whoever deletes one
// deletes it through its own type. The callback runs exactly once, when the
// event is destroyed, so a poster can learn that its event has been handled.
struct JEvent
{
    enum EventType : uint32_t
    {
        Quit = 1,
        Show = 2,
        Hide = 3,
        Close = 4,
        Move = 5,
        Resize = 6,
        MouseEnter = 7,
        MouseLeave = 8,
        CaretBlink = 9,
        Paint = 10,
        Relayout = 11,
        FocusIn = 12,
        FocusOut = 13,
        MouseMove = 14,
        MousePress = 15,
        MouseRelease = 16,
        MouseClick = 17,
        MouseDoubleClick = 18,
        MouseWheel = 19,
        KeyPress = 20,
        KeyRelease = 21,
        TextInput = 22,
        ChildAdded = 23,
        ChildRemoved = 24,
        ParentChanged = 25,
        EnabledChanged = 26,
        FontChanged = 27,
        WindowStateChanged = 28,
        WindowEvent = 29,
    };

    // Bit 31 of mType marks an event that its receiver ignored.
    static constexpr uint32_t IgnoredFlag = 0x80000000u;

    explicit JEvent(uint32_t type = 0) : mType(type) {}
    JEvent(const JEvent&) = delete;
    JEvent& operator=(const JEvent&) = delete;
    JEvent(JEvent&& other) noexcept : mType(other.mType), mCallback(std::exchange(other.mCallback, {})) {}
    ~JEvent()
    {
        if (mCallback)
            mCallback();
    }

    EventType Type() const { return EventType(mType & ~IgnoredFlag); }
    bool IsIgnored() const { return (mType & IgnoredFlag) != 0; }
    void SetIgnored(bool ignored) { mType = ignored ? mType | IgnoredFlag : mType & ~IgnoredFlag; }
    void Ignore() { SetIgnored(true); }
    void Accept() { SetIgnored(false); }

    uint32_t mType = 0;
    std::function<void()> mCallback;
};

enum JMouseButton : int32_t
{
    JMouseButtonLeft = 0,
    JMouseButtonRight = 1,
    JMouseButtonMiddle = 2,
    JMouseButtonNone = 3,
};

struct JMouseEvent : JEvent
{
    JMouseEvent(uint32_t type, JPoint point, int32_t delta = 0, int32_t button = JMouseButtonNone)
        : JEvent(type), mPoint(point), mDelta(delta), mButton(button)
    {
    }

    // In the coordinates of the object the event is offered to.
    JPoint mPoint;
    // Wheel notches, positive away from the user.
    int32_t mDelta = 0;
    int32_t mButton = JMouseButtonNone;
};

struct JPaintEvent : JEvent
{
    explicit JPaintEvent(const JRect& rect) : JEvent(Paint), mRect(rect) {}

    JRect mRect;
};

// Modifier bits of JKeyEvent::mModifiers.
enum JKeyModifier : uint8_t
{
    JModifierShift = 1,
    JModifierCtrl = 2,
    JModifierAlt = 4,
};

// The toolkit's key codes (JKeyEvent::mKey) that the controls answer; the
// platform layer translates every native key into this numbering.
enum JKeyCode : uint32_t
{
    JKey0 = 0,        // the digits 0 to 9 follow in order
    JKeyKeypad0 = 43, // the keypad digits 0 to 9 follow in order
    JKeyA = 58,
    JKeyC = 60,
    JKeyV = 79,
    JKeyEscape = 84,
    JKeyBackspace = 87,
    JKeyDelete = 91,
    JKeyLeft = 95,
    JKeyRight = 97,
};

struct JKeyEvent : JEvent
{
    JKeyEvent(uint32_t type, uint32_t key, uint8_t modifiers) : JEvent(type), mKey(key), mModifiers(modifiers)
    {
    }

    uint32_t mKey = 0;
    uint8_t mModifiers = 0;
    bool mAutoRepeat = false;
};

struct JTextEvent : JEvent
{
    explicit JTextEvent(const JString& text) : JEvent(TextInput), mText(text) {}

    // One typed character.
    JString mText;
};

struct JWindowEvent : JEvent
{
    enum Kind : int32_t
    {
        HitTest = 0,
        CloseRequest = 1,
        Moved = 2,
        Resized = 3,
        Activated = 4,
        // The native window is on screen now (for the first main window,
        // once its delay has passed).
        Mapped = 5,
    };

    explicit JWindowEvent(int32_t kind) : JEvent(WindowEvent), mKind(kind) {}

    int32_t mKind = HitTest;
    // HitTest: logical position relative to the window content, and the hit
    // code the widget writes back.
    JPoint mPoint;
    int32_t mResult = 0;
    // Activated: 1 activated, 0 deactivated.
    int32_t mActive = 0;
};
