/*
 * Decodes uncompressed BMP data with a 54-byte header into a bitmap of blue, green, red, alpha
 * pixels, and encodes bitmaps as 24-bit bottom-up BMP. Load checks the header fields, treats any
 * bytes between header and pixel data as a colour table, then converts each stored row into its
 * bitmap row with ConvertDirectRow or ConvertIndexedRow. Out is assigned only after every row
 * converts. Save sizes the whole file, writes the header, then copies three bytes per pixel.
 */
#include <viewkit/Codec_BMP.h>

#include <viewkit/JBitmap.h>

#include <cstring>

namespace {

// The 14-byte file header plus the 40-byte info header: the only layout Load accepts, and the
// offset where Save puts pixel data.
constexpr int HeaderSize = 54;
constexpr int InfoHeaderSize = 40;

// 5-bit channel to 8 bits, rounded to nearest.
constexpr uint8_t RGB5_RGB8[32] = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,
                                   90,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                   181, 189, 197, 206, 214, 222, 230, 239, 247, 255};

// These readers and writers use little-endian byte order, as BMP fields are stored, whatever the
// host order.
uint32_t Read32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Read16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void Write32(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

void Write16(unsigned char* p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

// Rows of direct-colour pixels; depth is 16, 24 or 32.
void ConvertDirectRow(const unsigned char* source, uint8_t* target, int width, int depth)
{
    if (depth == 24) {
        for (int x = 0; x < width; ++x, source += 3, target += 4) {
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
            target[3] = 0xFF;
        }
    } else if (depth == 32) {
        for (int x = 0; x < width; ++x, source += 4, target += 4) {
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
            // The fourth stored byte is ignored, so 32-bit files always decode opaque.
            target[3] = 0xFF;
        }
    } else {
        // 16-bit pixels hold blue in bits 0-4, green in 5-9 and red in 10-14; bit 15 is ignored.
        for (int x = 0; x < width; ++x, source += 2, target += 4) {
            const uint16_t value = Read16(source);
            target[0] = RGB5_RGB8[value & 31];
            target[1] = RGB5_RGB8[(value >> 5) & 31];
            target[2] = RGB5_RGB8[(value >> 10) & 31];
            target[3] = 0xFF;
        }
    }
}

// Rows of colour-table indexes; false for an index beyond the table.
bool ConvertIndexedRow(const unsigned char* source, uint8_t* target, int width, int depth,
                       const JVector<uint32_t>& table)
{
    const int perByte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    const unsigned entries = unsigned(table.Size());
    for (int x = 0; x < width; ++x) {
        // Pixels are packed from the high bits down: at depth 4, x = 0 uses shift 4 and x = 1
        // shift 0 of byte 0; at depth 1, x = 9 reads bit 6 of byte 1.
        const int shift = 8 - depth * (x % perByte + 1);
        const unsigned index = (source[x / perByte] >> shift) & mask;
        // The table may hold fewer entries than the depth can address, so each index is checked
        // and the caller fails the whole load.
        if (index >= entries)
            return false;
        std::memcpy(target + 4 * x, &table[int(index)], 4);
    }
    return true;
}

} // namespace

bool Codec_BMP::Load(const unsigned char* data, size_t size, JBitmap* out) const
{
    if (!data || size < size_t(HeaderSize) || size > MaxDataSize || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t fileSize = Read32(data + 2);
    const uint32_t offset = Read32(data + 10);
    const int32_t width = int32_t(Read32(data + 18));
    const int32_t height = int32_t(Read32(data + 22));
    const int depth = Read16(data + 28);
    // Only the 40-byte info header with compression 0 passes; the declared file size must fit the
    // data, and the pixel offset must lie inside it, leaving whole 4-byte colour entries after the
    // header.
    if (Read32(data + 14) != uint32_t(InfoHeaderSize) || Read32(data + 30) != 0 || fileSize > size ||
        offset < uint32_t(HeaderSize) || offset > size || (offset - HeaderSize) % 4 != 0)
        return false;
    // Bytes between header and pixels make the file indexed, requiring depth 1, 4 or 8; without
    // them the depth must be 16, 24 or 32.
    const bool indexed = offset > uint32_t(HeaderSize);
    if (indexed ? !(depth == 1 || depth == 4 || depth == 8) : !(depth == 16 || depth == 24 || depth == 32))
        return false;
    // A negative height marks rows stored top-down; a width below 1 gives no columns.
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    const int64_t columns = width < 1 ? 0 : width;
    if (!JBitmap::IsSizeAllowed(columns, rows))
        return false;
    // Rows are padded to 4 bytes: 10 pixels take (240 + 31) / 32 * 4 = 32 bytes at depth 24, and
    // (10 + 31) / 32 * 4 = 4 at depth 1.
    const int64_t rowBytes = (columns * depth + 31) / 32 * 4;
    // Every row must lie between the pixel offset and the end of the data, so the converters never
    // read past it.
    if (rowBytes * rows > int64_t(size) - int64_t(offset))
        return false;

    JVector<uint32_t> table;
    if (indexed) {
        const int entries = int((offset - HeaderSize) / 4);
        table.Resize(entries);
        const unsigned char* entry = data + HeaderSize;
        // Entries are stored blue, green, red, reserved; each becomes an opaque value with alpha
        // in the top byte and blue in the bottom.
        for (int i = 0; i < entries; ++i, entry += 4)
            table[i] = 0xFF000000u | uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
    }
    JBitmap bitmap(int(columns), int(rows), false);
    if (bitmap.IsEmpty())
        return false;
    uint8_t* pixels = bitmap.Pixel();
    const int64_t stride = columns * 4;
    for (int64_t row = 0; row < rows && columns > 0; ++row) {
        const unsigned char* source = data + offset + row * rowBytes;
        // A positive height means bottom-up storage, so stored row 0 fills the bitmap's last row.
        uint8_t* target = pixels + (height > 0 ? rows - 1 - row : row) * stride;
        if (!indexed)
            ConvertDirectRow(source, target, int(columns), depth);
        else if (!ConvertIndexedRow(source, target, int(columns), depth, table))
            return false;
    }
    *out = bitmap;
    return true;
}

bool Codec_BMP::Save(JVector<unsigned char>& out, const JBitmap* bitmap) const
{
    if (!bitmap || bitmap->IsEmpty())
        return false;
    const int width = bitmap->Width();
    const int height = bitmap->Height();
    // Each 24-bit row is padded to a multiple of 4 bytes: width 10 gives (30 + 3) / 4 * 4 = 32.
    const int64_t rowBytes = (int64_t(width) * 3 + 3) / 4 * 4;
    const int64_t fileSize = HeaderSize + rowBytes * height;
    if (fileSize > int64_t(MaxDataSize))
        return false;
    out.Resize(int(fileSize));
    unsigned char* file = out.Data();
    // Zeroing covers the row padding and every header field not set below, including compression
    // 0.
    std::memset(file, 0, size_t(fileSize));
    file[0] = 'B';
    file[1] = 'M';
    Write32(file + 2, uint32_t(fileSize));
    Write32(file + 10, HeaderSize);
    Write32(file + 14, InfoHeaderSize);
    Write32(file + 18, uint32_t(width));
    Write32(file + 22, uint32_t(height));
    Write16(file + 26, 1);
    Write16(file + 28, 24);
    const uint8_t* pixels = bitmap->Pixel();
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = pixels + int64_t(y) * width * 4;
        // The height is written positive, so rows go bottom-up: bitmap row 0 lands in the last
        // stored row.
        unsigned char* target = file + HeaderSize + int64_t(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x, source += 4, target += 3) {
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
        }
    }
    return true;
}
