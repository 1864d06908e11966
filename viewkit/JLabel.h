#pragma once

#include <corekit/JString.h>
#include <viewkit/JWidget.h>

// One line of text, neither wrapped nor elided. Mouse events pass to the
// parent.
class VIEWKIT_API JLabel : public JWidget
{
public:
    explicit JLabel(JWidget* parent = nullptr);
    ~JLabel() override;

    void SetText(const JString& text);
    const JString& Text() const { return mText; }
    void SetAlign(JAlign align);
    JAlign Align() const { return mAlign; }

protected:
    void PaintEvent(JPaintEvent* event) override;

    JAlign mAlign = JAlignLeft | JAlignVCenter;
    JString mText;
};
