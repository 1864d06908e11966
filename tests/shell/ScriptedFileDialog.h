#pragma once

#include <app/shell/FileDialog.h>

#include "support/UiLoop.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A stand-in for the system's dialogs, installed for its lifetime. Each
// dialog takes the next scripted answer (none left: a cancel); a script's
// action runs on the UI thread while its dialog is still open, as the
// operator's clicks would; a held step stays open, the UI taking input,
// until its condition turns true (checked on the dialog's worker).
class ScriptedFileDialog final : public FileDialog::Backend
{
public:
    ScriptedFileDialog() { FileDialog::SetBackend(this); }
    ~ScriptedFileDialog() override { FileDialog::SetBackend(nullptr); }

    void Script(FileDialog::Answer answer, std::function<void()> whileOpen = {},
                std::function<bool()> heldUntil = {})
    {
        std::lock_guard lock(mMutex);
        mScript.push_back({std::move(answer), std::move(whileOpen), std::move(heldUntil)});
    }

    std::vector<FileDialog::Request> Requests() const
    {
        std::lock_guard lock(mMutex);
        return mRequests;
    }

    FileDialog::Answer Run(const FileDialog::Request& request, const std::atomic<bool>& cancelled) override
    {
        Step step;
        {
            std::lock_guard lock(mMutex);
            mRequests.push_back(request);
            if (mScript.empty())
                return {};
            step = std::move(mScript.front());
            mScript.pop_front();
        }
        if (step.whileOpen)
            (void)UiLoop::RunOnUiThread(step.whileOpen);
        while (step.heldUntil && !step.heldUntil() && !cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return step.answer;
    }

private:
    struct Step
    {
        FileDialog::Answer answer;
        std::function<void()> whileOpen;
        std::function<bool()> heldUntil;
    };

    mutable std::mutex mMutex;
    std::deque<Step> mScript;
    std::vector<FileDialog::Request> mRequests;
};
