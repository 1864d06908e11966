/*
 * Hands image work to a codec. Decoding picks the codec from the data's leading bytes; encoding
 * picks it from the requested Format. A path load reads only a short prefix to choose the codec,
 * then lets that codec read the file itself. Each Load and Save returns false when no codec
 * applies or the codec fails.
 */
#include <viewkit/Codec_BMP.h>
#include <viewkit/Codec_JPEG.h>
#include <viewkit/Codec_PNG.h>
#include <viewkit/Codec_WEBP.h>
#include <viewkit/JImage.h>

#include <corekit/JFile.h>

#include <cstring>

namespace {

// Codecs are stateless; function statics keep them usable while static
// images elsewhere are being decoded.
const ImageCodec* DecoderFor(const unsigned char* data, size_t size)
{
    static const Codec_BMP bmp;
    static const Codec_PNG png;
    static const Codec_JPEG jpeg;
    static const Codec_WEBP webp;
    // Fewer than two bytes match nothing; this also keeps the data[1] read inside the buffer.
    if (size <= 1)
        return nullptr;
    if (data[0] == 'B' && data[1] == 'M')
        return &bmp;
    // Each signature test checks the size first, so no read goes past the data given.
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return &png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return &jpeg;
    // The WebP test reads bytes 0-3 and 8-11, which needs 12 bytes. That is why the path load
    // reads a 12-byte prefix.
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return &webp;
    return nullptr;
}

const ImageCodec* EncoderFor(JImage::Format format)
{
    static const Codec_BMP bmp;
    static const Codec_PNG png;
    static const Codec_JPEG jpeg;
    static const Codec_WEBP webp;
    switch (format) {
    case JImage::BMP:
        return &bmp;
    case JImage::PNG:
        return &png;
    case JImage::JPEG:
        return &jpeg;
    case JImage::WEBP:
        return &webp;
    }
    // A value outside the enum gives no encoder, so Save returns false.
    return nullptr;
}

} // namespace

const ImageCodec* JImage::Decoder(const unsigned char* data, size_t size)
{
    return DecoderFor(data, size);
}

JImage::JImage(const unsigned char* data, size_t size)
{
    (void)Load(data, size);
}

JImage::JImage(const JVector<unsigned char>& data)
{
    (void)Load(data);
}

JImage::JImage(const JString& path)
{
    (void)Load(path);
}

bool JImage::Load(const unsigned char* data, size_t size)
{
    const ImageCodec* codec = DecoderFor(data, size);
    return codec && codec->Load(data, size, this);
}

bool JImage::Load(const JVector<unsigned char>& data)
{
    return Load(data.Data(), size_t(data.Size()));
}

bool JImage::Load(const JString& path)
{
    JFile file(path);
    if (!file.Open(JFile::ReadOnly))
        return false;
    unsigned char head[12];
    const int read = file.Read(head, sizeof head);
    file.Close();
    // A short file passes only the bytes read, so it can match only the shorter signatures. A read
    // of zero or less gives no codec.
    const ImageCodec* codec = read > 0 ? DecoderFor(head, size_t(read)) : nullptr;
    return codec && codec->LoadFile(path, this);
}

bool JImage::Save(JVector<unsigned char>& out, Format format) const
{
    const ImageCodec* codec = EncoderFor(format);
    return codec && codec->Save(out, this);
}

bool JImage::Save(const JString& path, Format format) const
{
    const ImageCodec* codec = EncoderFor(format);
    return codec && codec->SaveFile(path, this);
}
