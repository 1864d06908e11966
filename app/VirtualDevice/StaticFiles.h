#pragma once

#include <app/VirtualDevice/WebRequest.h>

namespace VirtualDevice {

// Answers requests that no target took with a file below a root folder.
// GET and HEAD only; the decoded path may not leave the root (no "..", no
// segment starting with ".", no symlink out of it, no absolute symlink);
// regular files only, no listing; 404 for everything else.
class StaticFiles
{
public:
    static void Serve(const WebRequest& request, const char* root, WebReply& reply);
    // One given file, or 404 when it is not a regular file that opens.
    static void ServeFile(const char* path, WebReply& reply);

    static const char* ContentType(std::string_view path);
    static void NotFound(WebReply& reply);

private:
    // Answers with the file opened for that path, or 404 when it did not open
    // or is not a regular file.
    static void ServeOpened(int file, std::string_view path, WebReply& reply);
};

} // namespace VirtualDevice
