#pragma once

#include <viewkit/ImageCodec.h>

// JPEG through libjpeg-turbo, decoded to opaque pixels. A file that ends
// early fails. Writes baseline JPEG at quality 100 (alpha is dropped).
class VIEWKIT_API Codec_JPEG : public ImageCodec
{
public:
    using ImageCodec::Load;
    [[nodiscard]] bool Load(const unsigned char* data, size_t size, JBitmap* out) const override;
    [[nodiscard]] bool Save(JVector<unsigned char>& out, const JBitmap* bitmap) const override;
};
