#pragma once

#include <viewkit/JBitmap.h>
#include <viewkit/JWidget.h>

#include <span>

// What the date-time and time-range editors share: a fixed-size row of
// numeric fields with leading zeros, separators between them and a pair of
// up and down arrows at the right end. A press selects a field and takes the
// keyboard focus; the wheel, the arrows and the digit keys then change it,
// clamped to its range without wrapping around. Losing the focus ends the
// selection. The editors emit no signals; their owners read the values.
class VIEWKIT_API JFieldEditor : public JWidget
{
public:
    ~JFieldEditor() override;

    // Field numbers outside the editor's fields do nothing; no repaint.
    void SetSelectedTime(int field, int value);
    void IncreaseSelectedTime(int field);
    void DecreaseSelectedTime(int field);

    void SetSelectedItemBackColor(JColor color);
    JColor SelectedItemBackColor() const { return mSelectedItemBackColor; }
    void SetSelectedItemForeColor(JColor color);
    JColor SelectedItemForeColor() const { return mSelectedItemForeColor; }
    // The arrows stay empty, and invisible, until a colour is set.
    void SetButtonColorNormal(JColor color);
    JColor ButtonColorNormal() const { return mButtonColorNormal; }
    void SetButtonColorDisable(JColor color);
    JColor ButtonColorDisable() const { return mButtonColorDisable; }
    const JBitmap& UpButtonNormal() const { return mUpButtonNormal; }
    const JBitmap& DownButtonNormal() const { return mDownButtonNormal; }
    const JBitmap& UpButtonDisabled() const { return mUpButtonDisabled; }
    const JBitmap& DownButtonDisabled() const { return mDownButtonDisabled; }

    // The fixed geometry and ranges of one editor class.
    struct Field
    {
        JRect rect;
        int minimum;
        int maximum;
        // Digits shift in from the right while the value has fewer.
        int digits;
    };
    struct Separator
    {
        JRect rect;
        const char* text;
    };
    struct Layout
    {
        JSize size;
        std::span<const Field> fields;
        std::span<const Separator> separators;
        JRect upButton;
        JRect downButton;
        // The date-time editor shows no highlight while disabled.
        bool highlightWhileDisabled;
    };

protected:
    JFieldEditor(JWidget* parent, const Layout& layout);

    int Value(int field) const { return mTime[field]; }
    int Clamped(int field, int value) const;
    // Stores the clamped values; true when any changed. No repaint.
    bool StoreValues(int first, std::span<const int> values);
    void SetValue(int field, int value);

    bool Event(JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;

private:
    bool IsField(int field) const { return field >= 0 && field < int(mLayout.fields.size()); }
    void MousePressed(const JPoint& point);
    void TypeDigit(int digit);
    void SetColor(JColor& member, JColor color);

    static constexpr int MaxFields = 5;

    const Layout& mLayout;
    int mSelectedItem = -1;
    int mTime[MaxFields] = {};
    JBitmap mUpButtonNormal;
    JBitmap mDownButtonNormal;
    JBitmap mUpButtonDisabled;
    JBitmap mDownButtonDisabled;
    JColor mButtonColorNormal = 0;
    JColor mButtonColorDisable = 0;
    JColor mSelectedItemBackColor = 0;
    JColor mSelectedItemForeColor = 0;
};
