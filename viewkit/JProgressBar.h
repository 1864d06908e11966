#pragma once

#include <viewkit/JWidget.h>

// A bar filled to a percentage. The value is stored unclamped; the fill is
// clipped to the widget.
class VIEWKIT_API JProgressBar : public JWidget
{
public:
    explicit JProgressBar(JWidget* parent = nullptr);
    ~JProgressBar() override;

    void SetValue(int value);
    int Value() const { return mValue; }

protected:
    void PaintEvent(JPaintEvent* event) override;

private:
    int mValue = 0;
};
