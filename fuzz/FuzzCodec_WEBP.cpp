// Decodes arbitrary bytes as WEBP data.
#include <viewkit/Codec_WEBP.h>
#include <viewkit/JBitmap.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JBitmap bitmap;
    (void)Codec_WEBP().Load(data, size, &bitmap);
    return 0;
}
