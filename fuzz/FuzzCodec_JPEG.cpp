// Decodes arbitrary bytes as JPEG data.
#include <viewkit/Codec_JPEG.h>
#include <viewkit/JBitmap.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JBitmap bitmap;
    (void)Codec_JPEG().Load(data, size, &bitmap);
    return 0;
}
