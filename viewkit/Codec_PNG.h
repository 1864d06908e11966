#pragma once

#include <viewkit/ImageCodec.h>

// PNG through libpng: every colour type and depth becomes 8-bit blue, green,
// red, alpha; interlaced files are de-interlaced. Writes 8-bit RGBA.
class VIEWKIT_API Codec_PNG : public ImageCodec
{
public:
    using ImageCodec::Load;
    [[nodiscard]] bool Load(const unsigned char* data, size_t size, JBitmap* out) const override;
    [[nodiscard]] bool Save(JVector<unsigned char>& out, const JBitmap* bitmap) const override;
};
