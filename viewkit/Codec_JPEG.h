#pragma once

#include <viewkit/ImageCodec.h>

// JPEG through libjpeg-turbo, decoded to opaque pixels; CMYK files are turned
// into RGB. A file whose image data ends early fails; one that lacks only its
// end marker decodes. Writes baseline JPEG at quality 100 (alpha is dropped).
class VIEWKIT_API Codec_JPEG : public ImageCodec
{
public:
    using ImageCodec::Load;
    [[nodiscard]] bool Load(const unsigned char* data, size_t size, JBitmap* out) const override;
    [[nodiscard]] bool Save(JVector<unsigned char>& out, const JBitmap* bitmap) const override;
};
