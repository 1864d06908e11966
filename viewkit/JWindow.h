#pragma once

#include <corekit/JString.h>
#include <viewkit/JContainer.h>

class JButton;
class JImageButton;

// A top-level window that draws its own caption band with the title and the
// close, maximize and minimize buttons, tells the native layer where the
// caption and the borders are, and lays its other children out below the
// caption. A window with a caption is never smaller than its caption needs
// to show the title clear of the buttons.
class VIEWKIT_API JWindow : public JContainer
{
public:
    // Native hit-test codes.
    enum HitCode
    {
        HitClient = 0,
        HitCaption = 1,
        HitMaximizeButton = 2,
        HitLeft = 3,
        HitRight = 4,
        HitTop = 5,
        HitTopLeft = 6,
        HitTopRight = 7,
        HitBottom = 8,
        HitBottomLeft = 9,
        HitBottomRight = 10,
    };

    explicit JWindow(JWidget* parent = nullptr);
    ~JWindow() override;

    void SetSystemButtonSize(const JSize& size);
    void SetCaptionHeight(int height);
    int CaptionHeight() const { return mCaptionHeight; }
    void SetCaptionColor(JColor color);
    void SetCaptionPadding(const JMargin& padding);
    void SetTitleAlign(JAlign align);
    void SetTitle(const JString& title);
    const JString& Title() const { return mTitle; }
    // The larger of this and what the caption needs.
    void SetMinimumSize(const JSize& size) override;
    // Room for the title as aligned, apart from the buttons, and the band's
    // height; 0 x 0 without a caption.
    JSize CaptionMinimumSize() const;

    JImageButton* CloseButton() const { return mCloseButton; }
    JImageButton* MaximizeButton() const { return mMaximizeButton; }
    JImageButton* MinimizeButton() const { return mMinimizeButton; }

    bool Event(JEvent* event) override;
    int HitTest(int x, int y) override;
    void GetLayoutArea(JRect& rect) const override;
    void Relayout() override;

protected:
    void PaintEvent(JPaintEvent* event) override;
    // The caption buttons, which Relayout places.
    bool PlacedElsewhere(const JWidget* child) const override;

private:
    void SystemButtonClicked(JButton* button);
    void ApplyMinimumSize();

    JImageButton* mCloseButton = nullptr;
    JImageButton* mMaximizeButton = nullptr;
    JImageButton* mMinimizeButton = nullptr;
    JSize mSystemButtonSize{45, 32};
    JColor mCaptionColor = 0xFF52B2FA;
    int32_t mCaptionHeight = 32;
    JMargin mCaptionPadding;
    JAlign mTitleAlign = JAlignLeft | JAlignTop;
    JString mTitle;
    JSize mRequestedMinimumSize{0, 0};
};
