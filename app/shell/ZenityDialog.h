#pragma once

#include <app/shell/FileDialog.h>

#include <string>
#include <vector>

// The dialogs of the desktop's zenity program, started with an argument
// vector (no shell) and its answer read from its standard output. A missing
// zenity, a cancel (exit 1) or no output answers as a cancel; a cancelled
// wait kills it.
class ZenityDialog final : public FileDialog::Backend
{
public:
    FileDialog::Answer Run(const FileDialog::Request& request, const std::atomic<bool>& cancelled) override;

    // The command line, "zenity" first.
    static std::vector<std::string> Arguments(const FileDialog::Request& request);
};
