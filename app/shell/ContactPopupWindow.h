#pragma once

#include <app/shell/PopupCloseTimer.h>

#include <corekit/JString.h>
#include <viewkit/JWindow.h>

#include <cstdint>
#include <memory>

class JButton;
class JLabel;
class JTextBox;

// What the call popup and the record-note popup share: a small window in a
// bottom corner of the screen that names a phone number's contact (name,
// number, company) from the phone book, with a close button, and that closes
// itself after the chosen time unless the operator's work in it stops the
// timer. It stays on top and stays shown while the operator works in other
// windows, until it is closed, times out or its work is done. It lives in its
// parent's widget tree and nobody keeps a pointer to it: the toolkit deletes
// it once it has closed.
class ContactPopupWindow : public JWindow
{
public:
    static constexpr JSize PopupSize{440, 270};

    // buttonTop: the top edge of the two buttons.
    ContactPopupWindow(JWidget* parent, int buttonTop);
    ~ContactPopupWindow() override;

    // Stops the timer and closes the popup.
    void ClosePopup();
    // The operator has started working in the popup (HoldOpen).
    bool Held() const { return mHeld; }

    JLabel* NameLabel() const { return mNameLabel; }
    JLabel* NumberLabel() const { return mNumberLabel; }
    JLabel* CompanyLabel() const { return mCompanyLabel; }
    JButton* ClosePopupButton() const { return mCloseButton; }

    // A close stops the timer first.
    bool Event(JEvent* event) override;

protected:
    void PaintEvent(JPaintEvent* event) override;

    // A label at the rectangle; a title label has an object name, by which
    // the language files give it its text.
    JLabel* AddLabel(const JRect& rect, const char* name);
    // A button with a thin border on the buttons' line.
    JButton* AddButton(int left, const char* name);
    // The number shown, and the phone book's name, company and, given a box,
    // notes for it (empty when the book does not know the number); whether
    // the book knows it.
    bool ShowContact(const JString& number, JTextBox* notes);
    // Titles the popup with the word, gives it the skin and its texts, puts
    // it in the chosen corner (0 bottom-left, else bottom-right), shows it and
    // starts the timer (0 seconds: no automatic close).
    void Present(const char* titleWord, int location, int seconds);
    // The operator works in the popup: it no longer closes by itself, and
    // no newer popup takes its place.
    void HoldOpen();

private:
    void StopTimer() { mTimer->Stop(mTimerId); }
    void OnCloseClicked(JButton* button);
    void OnTimeout(std::uint64_t id);
    void OnSkinChanged();
    void OnLanguageChanged();

    JLabel* mNameLabel = nullptr;
    JLabel* mNumberLabel = nullptr;
    JLabel* mCompanyLabel = nullptr;
    JButton* mCloseButton = nullptr;
    const int mButtonTop;
    const char* mTitleWord = "";
    bool mHeld = false;
    // Shared with every other open popup.
    const std::shared_ptr<PopupCloseTimer> mTimer = PopupCloseTimer::Shared();
    const std::uint64_t mTimerId = mTimer->NewId();
};
