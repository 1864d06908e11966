// Decodes arbitrary bytes as BMP data.
#include <viewkit/Codec_BMP.h>
#include <viewkit/JBitmap.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JBitmap bitmap;
    (void)Codec_BMP().Load(data, size, &bitmap);
    return 0;
}
