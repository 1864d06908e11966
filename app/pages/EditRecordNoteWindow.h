#pragma once

#include <app/shell/ModalDialog.h>

class JTextBox;

// Edits the note of one recording.
class EditRecordNoteWindow : public ModalDialog
{
public:
    explicit EditRecordNoteWindow(JWidget* parent);
    ~EditRecordNoteWindow() override;

    // Shows the note; true when the operator confirmed. The text is then in
    // Note().
    bool Exec(const JString& note);
    const JString& Note() const;
    JTextBox* NoteBox() const { return mNoteBox; }

    void OnConfirmButtonClicked(JButton* button);
    void OnSkinChanged();
    void OnLanguageChanged();

private:
    JTextBox* mNoteBox = nullptr;
};
