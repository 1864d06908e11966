/*
 * Decodes still WebP images through libwebp straight into a bitmap's pixel buffer, and encodes
 * bitmaps at quality 100, copying libwebp's output into a JVector.
 */
#include <viewkit/Codec_WEBP.h>

#include <viewkit/JBitmap.h>

#include <webp/decode.h>
#include <webp/encode.h>

bool Codec_WEBP::Load(const unsigned char* data, size_t size, JBitmap* out) const
{
    if (!data || size > MaxDataSize)
        return false;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK || features.has_animation)
        return false;
    if (!JBitmap::IsSizeAllowed(features.width, features.height))
        return false;
    JBitmap bitmap(features.width, features.height, features.has_alpha);
    if (bitmap.IsEmpty())
        return false;
    const size_t stride = size_t(features.width) * 4;
    // The decoder fills the bitmap's own buffer, described as height rows of width * 4 bytes.
    if (!WebPDecodeBGRAInto(data, size, bitmap.Pixel(), stride * size_t(features.height), int(stride)))
        return false;
    if (features.has_alpha)
        bitmap.PremultiplyAlpha();
    *out = bitmap;
    return true;
}

bool Codec_WEBP::Save(JVector<unsigned char>& out, const JBitmap* bitmap) const
{
    if (!bitmap || bitmap->IsEmpty())
        return false;
    uint8_t* output = nullptr;
    const size_t size = WebPEncodeBGRA(bitmap->Pixel(), bitmap->Width(), bitmap->Height(),
                                       bitmap->Width() * 4, 100.0f, &output);
    // WebPFree runs on every path once encoding returns, including a zero-size failure.
    if (size == 0 || size > MaxDataSize) {
        WebPFree(output);
        return false;
    }
    out = JVector<unsigned char>(output, int(size));
    WebPFree(output);
    return true;
}
