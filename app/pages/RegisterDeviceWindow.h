#pragma once

#include <app/shell/ModalDialog.h>

class JTextBox;

// Names a device to register: a found device's ID is shown and fixed, a
// device typed in by ID has both boxes open. Register checks the entries
// before the dialog closes: a box left empty, or an ID that is not valid,
// names no supported model or is registered already, keeps the dialog open
// with its entries and a tip naming the reason. Accepted, the caller
// registers with ID() and Name().
class RegisterDeviceWindow : public ModalDialog
{
public:
    explicit RegisterDeviceWindow(JWidget* parent);
    ~RegisterDeviceWindow() override;

    // An empty ID leaves the ID box open; the name box starts empty.
    bool Exec(const JString& id);
    const JString& ID() const;
    const JString& Name() const;

    void OnRegisterButtonClicked(JButton* button);
    void OnSkinChanged();
    void OnLanguageChanged();

    JTextBox* IdBox() const { return mIdBox; }
    JTextBox* NameBox() const { return mNameBox; }

private:
    // Why the entries cannot be registered, in the UI language; empty when
    // they can.
    static JString Refusal(const JString& id, const JString& name);

    JTextBox* mIdBox = nullptr;
    JTextBox* mNameBox = nullptr;
};
