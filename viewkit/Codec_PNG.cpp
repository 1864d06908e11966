/*
 * Decodes PNG data through libpng into a bitmap of blue, green, red, alpha pixels and encodes
 * bitmaps as 8-bit RGBA PNG. Load feeds libpng from memory through ReadData. ReadHeader sets
 * transforms and checks the row size, and ReadImage writes straight into the bitmap's rows.
 * Palette images are expanded afterwards by ExpandPalette. Every libpng error goes through Fail to
 * the setjmp of the running helper, which returns false.
 */
#include <viewkit/Codec_PNG.h>

#include <viewkit/JBitmap.h>

#include <png.h>

#include <cstring>

// NOTE: libpng reports errors by long-jumping back to the setjmp of the
// function that called it. The functions holding a setjmp keep no object with
// a destructor, and every C++ object lives in their callers.

namespace {

struct ReadState
{
    const unsigned char* data;
    size_t size;
    size_t position;
};

// What ReadHeader found: dimensions after transforms, whether the image carries alpha, and whether
// rows hold palette indexes rather than pixels.
struct Header
{
    png_uint_32 width;
    png_uint_32 height;
    bool alpha;
    bool palette;
};

void ReadData(png_structp png, png_bytep target, size_t length)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // Position never exceeds size, so the subtraction cannot wrap; any request past the end,
    // including the first read of empty data, raises a libpng error.
    if (length > state->size - state->position)
        png_error(png, "read past the end of the data");
    std::memcpy(target, state->data + state->position, length);
    state->position += length;
}

void WriteData(png_structp png, png_bytep data, size_t length)
{
    static_cast<JVector<unsigned char>*>(png_get_io_ptr(png))->Append(data, int(length));
}

void FlushData(png_structp) {}

// Error handler for every libpng call: it jumps to the most recent setjmp on png_jmpbuf instead of
// returning into libpng.
void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

bool ReadHeader(png_structp png, png_infop info, Header* header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    header->alpha = false;
    header->palette = type == PNG_COLOR_TYPE_PALETTE;
    // The transforms set here must give 4 bytes per pixel for every colour type, or 1 byte for
    // palettes, which the row-size check at the end confirms.
    if (depth == 16)
        png_set_strip_16(png);
    switch (type) {
    case PNG_COLOR_TYPE_GRAY:
        // Grey widens to RGB and gains an opaque filler byte; depths below 8 are scaled to 8 bits.
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_expand_gray_1_2_4_to_8(png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        header->alpha = true;
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        // Indexes come out one byte each and are looked up by ExpandPalette,
        // which refuses an index beyond the colour table.
        png_set_packing(png);
        header->alpha = png_get_valid(png, info, PNG_INFO_tRNS);
        break;
    default:
        header->alpha = true;
        break;
    }
    // libpng gives red first; swapping puts blue first, as the bitmap stores it.
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    // Catches any combination the transforms do not cover: a 100-pixel row must be 400 bytes, or
    // 100 bytes of palette indexes.
    return png_get_rowbytes(png, info) == size_t(header->width) * (header->palette ? 1 : 4);
}

bool ReadImage(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reading on to the end chunk makes a file cut after its image data fail as well.
    png_read_end(png, nullptr);
    return true;
}

// Turns the row of one-byte indexes at the start of each row into blue,
// green, red, alpha pixels, from the right so that no index is overwritten
// before it is read.
bool ExpandPalette(png_structp png, png_infop info, uint8_t* pixels, int width, int height)
{
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) != PNG_INFO_PLTE)
        return false;
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != PNG_INFO_tRNS)
        alphas = 0;
    // Slots are filled only below entries, and indexes at or past entries are refused, so no unset
    // slot is ever copied.
    uint32_t table[256];
    // Entries past the tRNS count stay opaque; each value packs alpha high and blue low.
    for (int i = 0; i < entries && i < 256; ++i)
        table[i] = uint32_t(i < alphas ? alpha[i] : 0xFF) << 24 | uint32_t(palette[i].red) << 16 |
                   uint32_t(palette[i].green) << 8 | palette[i].blue;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + int64_t(y) * width * 4;
        // Writing pixel x fills bytes 4x to 4x+3, all at or after x, so the indexes left of x are
        // still intact.
        for (int x = width - 1; x >= 0; --x) {
            const int index = row[x];
            if (index >= entries)
                return false;
            std::memcpy(row + x * 4, &table[index], 4);
        }
    }
    return true;
}

bool WriteImage(png_structp png, png_infop info, png_bytepp rows, png_uint_32 width, png_uint_32 height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_bgr(png);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

void SetRows(JVector<png_bytep>& rows, uint8_t* pixels, int width, int height)
{
    rows.Resize(height);
    for (int y = 0; y < height; ++y)
        rows[y] = pixels + int64_t(y) * width * 4;
}

} // namespace

bool Codec_PNG::Load(const unsigned char* data, size_t size, JBitmap* out) const
{
    if (!data || size > MaxDataSize)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    ReadState state = {data, size, 0};
    png_set_read_fn(png, &state, ReadData);
    // libpng itself then refuses a header wider or taller than MaxSide, through Fail.
    png_set_user_limits(png, JBitmap::MaxSide, JBitmap::MaxSide);

    Header header = {};
    JBitmap bitmap;
    JVector<png_bytep> rows;
    // Each step runs only if the previous one succeeded, and the single destroy call below covers
    // every path past this point.
    bool ok = ReadHeader(png, info, &header) && JBitmap::IsSizeAllowed(header.width, header.height);
    if (ok) {
        bitmap = JBitmap(int(header.width), int(header.height), header.alpha);
        ok = !bitmap.IsEmpty();
    }
    if (ok) {
        // The row pointers point into the bitmap, so libpng writes pixels in place.
        SetRows(rows, bitmap.Pixel(), bitmap.Width(), bitmap.Height());
        ok = ReadImage(png, info, rows.Data());
    }
    if (ok && header.palette)
        ok = ExpandPalette(png, info, bitmap.Pixel(), bitmap.Width(), bitmap.Height());
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return false;
    if (header.alpha)
        bitmap.PremultiplyAlpha();
    *out = bitmap;
    return true;
}

bool Codec_PNG::Save(JVector<unsigned char>& out, const JBitmap* bitmap) const
{
    if (!bitmap || bitmap->IsEmpty() || bitmap->Width() < 1 || bitmap->Height() < 1)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Cleared first because WriteData only appends; after a failed write, out holds whatever had
    // been encoded.
    out.Clear();
    png_set_write_fn(png, &out, WriteData, FlushData);
    JVector<png_bytep> rows;
    SetRows(rows, const_cast<uint8_t*>(bitmap->Pixel()), bitmap->Width(), bitmap->Height());
    const bool ok =
        WriteImage(png, info, rows.Data(), png_uint_32(bitmap->Width()), png_uint_32(bitmap->Height()));
    png_destroy_write_struct(&png, &info);
    return ok;
}
