#pragma once

#include <app/pages/settings/SettingPageBase.h>

#include <corekit/JTextList.h>

#include <memory>

class JItemList;

// The device's running log: read on request into a list of lines, saved to
// a file on the PC, cleared on the device after a question. The list holds
// the lines of the device shown only, and only while it is online.
class RunningLogPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 450;

    explicit RunningLogPage(JWidget* parent);
    ~RunningLogPage() override;

    // The lines of the text as a stream reads them line by line, each
    // without one '\r' at its end.
    static JTextList LogLines(const JString& text);
    void ShowLog(const JString& text);

    void OnDownloadButtonClicked(JButton* button);
    void OnDeleteButtonClicked(JButton* button);
    void OnListSkinChanged();

    enum Slot
    {
        Reload,
        Download,
        Delete,
    };

    JItemList* LogList() const { return mLines; }

protected:
    void Fill(Device& device) override;
    void Clear() override;
    std::optional<SettingJob> ReadJob() override;
    void ShowAfterJob() override;

private:
    JItemList* mLines = nullptr;
    // The device whose log the list holds; null for none.
    std::weak_ptr<Device> mLogDevice;
    // What the running read fills on the task thread: the log, then its
    // lines (a million of them would hold the UI thread), held as one block
    // that the UI thread frees at once.
    struct Read
    {
        JString text;
        JTextList lines;
    };
    std::shared_ptr<Read> mRead;
};
