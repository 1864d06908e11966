#include <viewkit/Codec_JPEG.h>

#include <viewkit/JBitmap.h>

#include <csetjmp>
#include <cstdio>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>

// NOTE: libjpeg reports errors through error_exit, which long-jumps back to
// the setjmp of the function that called the library. The functions holding a
// setjmp keep no object with a destructor, and every C++ object lives in their
// callers.

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
    // The data ran out and libjpeg went on as if an end marker followed.
    bool dataEnded;
};

[[noreturn]] void custom_error_exit(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are silent. Entropy data that stops before the image is complete
// fails the decode: libjpeg would hand back an image padded with grey. Data
// that only lacks its end marker is noted, and judged once the scans are read.
void EmitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (info->err->msg_code == JWRN_HIT_MARKER)
        custom_error_exit(info);
    if (info->err->msg_code == JWRN_JPEG_EOF)
        errors->dataEnded = true;
    info->err->num_warnings++;
}

void OutputMessage(j_common_ptr) {}

void SetErrorManager(ErrorManager* errors)
{
    jpeg_std_error(&errors->base);
    errors->base.error_exit = custom_error_exit;
    errors->base.emit_message = EmitMessage;
    errors->base.output_message = OutputMessage;
    errors->dataEnded = false;
}

bool IsCmyk(const jpeg_decompress_struct* info)
{
    return info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
}

// A file of several scans is read whole before the first row comes out. When
// its data ran out, the image is complete only if every coefficient got its
// full precision: a progressive file cut between two scans decodes blurred,
// without a warning.
bool ScansComplete(const jpeg_decompress_struct* info)
{
    if (!info->progressive_mode || !info->coef_bits)
        return false;
    for (int c = 0; c < info->num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info->coef_bits[c][k] != 0)
                return false;
    return true;
}

bool StartDecoding(jpeg_decompress_struct* info, ErrorManager* errors, const unsigned char* data, size_t size)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!JBitmap::IsSizeAllowed(info->image_width, info->image_height))
        return false;
    // libjpeg does not turn CMYK into RGB: the rows are converted as read.
    info->out_color_space = IsCmyk(info) ? JCS_CMYK : JCS_EXT_BGRA;
    if (!jpeg_start_decompress(info))
        return false;
    return !errors->dataEnded || !jpeg_has_multiple_scans(info) || ScansComplete(info);
}

// CMYK JPEG files carry Adobe's inverted samples (255 = no ink), which is
// what libjpeg hands back: each colour is its ink's sample scaled by black's.
void CmykToBgra(uint8_t* pixel, JDIMENSION count)
{
    for (JDIMENSION i = 0; i < count; ++i, pixel += 4) {
        const int c = pixel[0], m = pixel[1], y = pixel[2], k = pixel[3];
        pixel[0] = uint8_t((2 * y * k + 255) / 510);
        pixel[1] = uint8_t((2 * m * k + 255) / 510);
        pixel[2] = uint8_t((2 * c * k + 255) / 510);
        pixel[3] = 255;
    }
}

bool ReadRows(jpeg_decompress_struct* info, ErrorManager* errors, uint8_t* pixels)
{
    if (setjmp(errors->jump))
        return false;
    const size_t stride = size_t(info->output_width) * 4;
    const bool cmyk = info->out_color_space == JCS_CMYK;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = pixels + stride * info->output_scanline;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
        if (cmyk)
            CmykToBgra(row, info->output_width);
    }
    return jpeg_finish_decompress(info);
}

// Writes into a byte vector that doubles when full.
struct Destination
{
    jpeg_destination_mgr base;
    JVector<unsigned char>* output;
};

void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->output->Resize(1 << 16);
    destination->base.next_output_byte = destination->output->Data();
    destination->base.free_in_buffer = size_t(destination->output->Size());
}

boolean EmptyOutputBuffer(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    const int used = destination->output->Size();
    if (used > int(ImageCodec::MaxDataSize / 2))
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    destination->output->Resize(used * 2);
    destination->base.next_output_byte = destination->output->Data() + used;
    destination->base.free_in_buffer = size_t(used);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->output->Resize(destination->output->Size() - int(destination->base.free_in_buffer));
}

bool Encode(jpeg_compress_struct* info, ErrorManager* errors, Destination* destination, const uint8_t* pixels,
            int width, int height)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_create_compress(info);
    destination->base.init_destination = InitDestination;
    destination->base.empty_output_buffer = EmptyOutputBuffer;
    destination->base.term_destination = TermDestination;
    info->dest = &destination->base;
    info->image_width = JDIMENSION(width);
    info->image_height = JDIMENSION(height);
    info->input_components = 4;
    info->in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, 100, TRUE);
    jpeg_start_compress(info, TRUE);
    const size_t stride = size_t(width) * 4;
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels) + stride * info->next_scanline;
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

bool Codec_JPEG::Load(const unsigned char* data, size_t size, JBitmap* out) const
{
    if (!data || size == 0 || size > MaxDataSize)
        return false;
    jpeg_decompress_struct info = {};
    ErrorManager errors = {};
    SetErrorManager(&errors);
    info.err = &errors.base;
    bool ok = StartDecoding(&info, &errors, data, size);
    JBitmap bitmap;
    if (ok) {
        bitmap = JBitmap(int(info.output_width), int(info.output_height), false);
        ok = !bitmap.IsEmpty() && ReadRows(&info, &errors, bitmap.Pixel());
    }
    jpeg_destroy_decompress(&info);
    if (ok)
        *out = bitmap;
    return ok;
}

bool Codec_JPEG::Save(JVector<unsigned char>& out, const JBitmap* bitmap) const
{
    if (!bitmap || bitmap->IsEmpty())
        return false;
    jpeg_compress_struct info = {};
    ErrorManager errors = {};
    SetErrorManager(&errors);
    info.err = &errors.base;
    JVector<unsigned char> output;
    Destination destination = {{}, &output};
    const bool ok = Encode(&info, &errors, &destination, bitmap->Pixel(), bitmap->Width(), bitmap->Height());
    jpeg_destroy_compress(&info);
    if (ok)
        out = std::move(output);
    return ok;
}
