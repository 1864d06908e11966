#pragma once

#include <viewkit/ImageCodec.h>

// Uncompressed BMP files with 1-, 4-, 8-, 16-, 24- and 32-bit pixels; writes 24-bit
// files (alpha is dropped).
class VIEWKIT_API Codec_BMP : public ImageCodec
{
public:
    using ImageCodec::Load;
    [[nodiscard]] bool Load(const unsigned char* data, size_t size, JBitmap* out) const override;
    [[nodiscard]] bool Save(JVector<unsigned char>& out, const JBitmap* bitmap) const override;
};
