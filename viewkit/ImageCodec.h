#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/ViewKitExport.h>

#include <cstddef>
#include <cstdint>

class JBitmap;

// An image file format: decoders fill a bitmap with straight blue, green,
// red, alpha pixels (plus the premultiplied copy for images with
// transparency); encoders read the straight pixels. Codecs hold no state and
// print nothing.
//
// After a failed Load the bitmap is either unchanged or holds a new, partly
// filled bitmap.
class VIEWKIT_API ImageCodec
{
public:
    // Data of 2^31 bytes or more is refused.
    static constexpr size_t MaxDataSize = 0x7FFFFFFF;

    [[nodiscard]] virtual bool Load(const unsigned char* data, size_t size, JBitmap* out) const = 0;
    [[nodiscard]] virtual bool Load(const JVector<unsigned char>& data, JBitmap* out) const;
    [[nodiscard]] virtual bool Save(JVector<unsigned char>& out, const JBitmap* bitmap) const = 0;

    [[nodiscard]] bool LoadFile(const JString& path, JBitmap* out) const;
    // Encodes first, so that a failed encoding touches no file.
    [[nodiscard]] bool SaveFile(const JString& path, const JBitmap* bitmap) const;

protected:
    ~ImageCodec() = default;
};
