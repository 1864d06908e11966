#pragma once

#include <viewkit/ImageCodec.h>

// WebP through libwebp's simple decoder (animations are refused). Writes
// lossy WebP at quality 100.
class VIEWKIT_API Codec_WEBP : public ImageCodec
{
public:
    using ImageCodec::Load;
    [[nodiscard]] bool Load(const unsigned char* data, size_t size, JBitmap* out) const override;
    [[nodiscard]] bool Save(JVector<unsigned char>& out, const JBitmap* bitmap) const override;
};
