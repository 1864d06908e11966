/*
 * Does the file work of a self-update. It takes SHA-256 digests of memory and of files as
 * upper-case hex text. It inflates gzip packages into a temporary file that is renamed over the
 * target, and creates parent folders. It also derives the installation root from the executable's
 * path. Files are read and inflated through 64 KiB buffers, and failures come back as an empty
 * JString or false.
 */
#include <app/shell/UpdateFiles.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/JFilePath.h>
#include <corekit/ReplaceFile.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <vector>

namespace {

constexpr int BlockSize = 65536;

} // namespace

JString HexDigest(const unsigned char* bytes, size_t count)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // The high nibble comes first, so byte 0xA5 becomes "A5".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return JString(std::move(text));
}

JString SHA256Text(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    return HexDigest(digest, length);
}

JString SHA256File(const JString& path)
{
    JFile file(path);
    if (!file.Open(JFile::ReadOnly))
        return {};
    // The unique_ptr frees the context on every early return below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    std::vector<unsigned char> block(BlockSize);
    for (;;) {
        // A negative count is a read error and discards the digest; zero marks the end of the
        // file.
        int got = file.Read(block.data(), BlockSize);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.data(), size_t(got)) != 1)
            return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    return HexDigest(digest, length);
}

bool CreateParentFolders(const JString& path)
{
    JString parent = JFilePath(path.Data()).Directory().ToString();
    // An empty parent, as for a bare file name, needs no folder; otherwise the whole chain of
    // folders is created.
    return parent.IsEmpty() || JDirectory::Create(parent, true);
}

bool DecompressGzip(const JString& package, const JString& destination, uint64_t limit)
{
    JFile input(package);
    if (!input.Open(JFile::ReadOnly) || !CreateParentFolders(destination))
        return false;
    // Inflating into a side file keeps the old destination untouched until the output is complete.
    const JString temporary = destination + ".tmp";
    (void)JFile::Remove(temporary);
    JFile output(temporary);
    if (!output.Open(JFile::WriteOnly | JFile::Truncate | JFile::Create))
        return false;

    z_stream stream{};
    // Window bits 31 (15 plus 16) make zlib expect a gzip header and trailer rather than a raw
    // zlib stream.
    if (inflateInit2(&stream, 31) != Z_OK) {
        output.Close();
        (void)JFile::Remove(temporary);
        return false;
    }
    std::vector<unsigned char> in(BlockSize), out(BlockSize);
    uint64_t written = 0;
    bool ended = false, failed = false;
    while (!ended && !failed) {
        int got = input.Read(in.data(), BlockSize);
        // Input that ends before Z_STREAM_END means a truncated package, so a read of zero bytes
        // counts as a failure here, not a normal end.
        if (got <= 0) {
            failed = true;
            break;
        }
        stream.next_in = in.data();
        stream.avail_in = unsigned(got);
        // One input block may expand to many output blocks, so inflate is repeated while input
        // remains or the output block came back full.
        do {
            stream.next_out = out.data();
            stream.avail_out = BlockSize;
            int result = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR with no input left only means zlib needs more bytes; the outer loop then
            // reads the next block.
            if (result == Z_BUF_ERROR && stream.avail_in == 0)
                break;
            if (result != Z_OK && result != Z_STREAM_END) {
                failed = true;
                break;
            }
            const int produced = BlockSize - int(stream.avail_out);
            written += uint64_t(produced);
            // The running total is checked before each write. With limit 1000, a 600-byte block
            // followed by a 500-byte block fails at 1100, and the second block is never written.
            if (written > limit || output.Write(out.data(), produced) != produced) {
                failed = true;
                break;
            }
            // After Z_STREAM_END both loops stop, so any bytes after the first gzip member are
            // ignored.
            ended = result == Z_STREAM_END;
        } while (!ended && (stream.avail_in > 0 || stream.avail_out == 0));
    }
    // Frees zlib's state on every path that got past a successful inflateInit2.
    inflateEnd(&stream);
    input.Close();
    output.Close();
    if (failed) {
        (void)JFile::Remove(temporary);
        return false;
    }
    return MoveFileOver(temporary, destination);
}

JString InstallRoot()
{
    JFilePath folder = JFilePath(JFilePath::ApplicationFilePath().Data()).Directory();
    if (folder.IsEmpty())
        return {};
    // An executable at Root/Lib/ParlonApp yields Root.
    if (folder.FileName().ToString() == "Lib")
        folder = folder.Directory();
    return folder.ToString();
}
