/*
 * Answers GET and HEAD requests with regular files from a root folder, and every failure with a
 * plain 404. Serve decodes the path, rejects dot segments and opens the file beneath the root. It
 * then hands the descriptor to ServeOpened, which checks for a regular file and passes ownership
 * to the reply, with its size and a type chosen by extension. ServeFile skips the path checks for
 * a fixed path.
 */
#include <app/VirtualDevice/StaticFiles.h>

#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace VirtualDevice {

void StaticFiles::NotFound(WebReply& reply)
{
    // A descriptor already placed in the reply is taken back and closed, so the 404 does not leak
    // it.
    if (int file = reply.TakeFile(); file >= 0)
        close(file);
    reply.kind = WebReply::Kind::Text;
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.body = "Not Found\n";
}

// NOTE: the file is opened beneath the root by the kernel (openat2 with
// RESOLVE_BENEATH), which refuses any ".." or symlink that leads out of it and
// any absolute link, in the one call that opens it; the segments are checked
// first all the same, so that hidden files stay hidden.
void StaticFiles::Serve(const WebRequest& request, const char* root, WebReply& reply)
{
    std::string decoded;
    if ((request.method != "GET" && request.method != "HEAD") ||
        !WebRequest::UrlDecode(request.Path(), false, decoded) || decoded.find('\0') != std::string::npos) {
        NotFound(reply);
        return;
    }
    std::string relative;
    std::string_view rest(decoded);
    while (!rest.empty()) {
        size_t end = rest.find('/');
        std::string_view segment = rest.substr(0, end);
        // Empty segments, from "//" or a trailing slash, are skipped.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (segment.empty())
            continue;
        // Any segment starting with '.' gets 404, which covers ".", ".." and hidden names.
        if (segment.front() == '.') {
            NotFound(reply);
            return;
        }
        // Segments are rejoined with single slashes: "/a//b/" becomes "a/b".
        relative.append(relative.empty() ? "" : "/").append(segment);
    }
    // The working folder, the root the server serves, needs no descriptor of its own.
    const bool workingFolder = std::string_view(root) == ".";
    // An empty relative path, meaning the root itself, gets -1 and so a 404, as does a root that
    // cannot be opened.
    const int folder = relative.empty() ? -1
                       : workingFolder  ? AT_FDCWD
                                        : open(root, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder == -1) {
        NotFound(reply);
        return;
    }
    open_how how{};
    // O_NONBLOCK keeps the open from hanging on a FIFO; such a file is then rejected by the
    // S_ISREG test.
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    // RESOLVE_NO_MAGICLINKS also refuses the kernel's magic links, such as those under /proc.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const int file = int(syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how));
    // The root descriptor is only needed for the lookup; the opened file stays valid after it is
    // closed.
    if (!workingFolder)
        close(folder);
    // A failed openat2 returns -1, which ServeOpened turns into a 404.
    ServeOpened(file, relative, reply);
}

void StaticFiles::ServeFile(const char* path, WebReply& reply)
{
    ServeOpened(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK), path, reply);
}

void StaticFiles::ServeOpened(int file, std::string_view path, WebReply& reply)
{
    struct stat status
    {
    };
    // Directories, devices and other non-regular files are refused. On success the reply owns the
    // descriptor.
    if (file < 0 || fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (file >= 0)
            close(file);
        NotFound(reply);
        return;
    }
    // st_size is the length sent. The type comes from the relative path, or from the given path
    // for ServeFile.
    reply.SetFile(file, uint64_t(status.st_size), ContentType(path));
}

const char* StaticFiles::ContentType(std::string_view path)
{
    static const struct
    {
        const char* extension;
        const char* type;
    } types[] = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"json", "application/json"},
        {"txt", "text/plain; charset=utf-8"},
        {"xml", "application/xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"webp", "image/webp"},
        {"wav", "audio/wav"},
        {"mp3", "audio/mpeg"},
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
    };
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // The dot must lie in the last segment, so "a.d/file" has no extension. "file." gives an empty
    // extension that matches nothing.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        std::string extension(path.substr(dot + 1));
        for (const auto& entry : types) {
            // The comparison ignores case, so "PNG" maps to "image/png".
            if (strcasecmp(extension.c_str(), entry.extension) == 0)
                return entry.type;
        }
    }
    return "application/octet-stream";
}

} // namespace VirtualDevice
