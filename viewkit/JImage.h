#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/JBitmap.h>
#include <viewkit/ViewKitExport.h>

#include <cstddef>

class ImageCodec;

// A bitmap filled from, and written to, BMP, PNG, JPEG and WebP data. The
// decoder is chosen by the data's leading bytes. A failed load leaves the
// image empty or holding what the decoder made before it failed.
class VIEWKIT_API JImage : public JBitmap
{
public:
    enum Format
    {
        BMP = 1,
        PNG = 2,
        JPEG = 3,
        WEBP = 4,
    };

    JImage() = default;
    JImage(const unsigned char* data, size_t size);
    explicit JImage(const JVector<unsigned char>& data);
    explicit JImage(const JString& path);

    [[nodiscard]] bool Load(const unsigned char* data, size_t size);
    [[nodiscard]] bool Load(const JVector<unsigned char>& data);
    [[nodiscard]] bool Load(const JString& path);

    [[nodiscard]] bool Save(JVector<unsigned char>& out, Format format) const;
    [[nodiscard]] bool Save(const JString& path, Format format) const;

    // The decoder for data beginning with these bytes; none when no format
    // matches.
    static const ImageCodec* Decoder(const unsigned char* data, size_t size);
};
