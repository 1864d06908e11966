// Decodes arbitrary bytes as PNG data.
#include <viewkit/Codec_PNG.h>
#include <viewkit/JBitmap.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JBitmap bitmap;
    (void)Codec_PNG().Load(data, size, &bitmap);
    return 0;
}
