/*
 * Tests the BMP, PNG, JPEG and WebP codecs by decoding sample files against reference decodings
 * stored as PAM beside them. It checks that truncated, malformed, oversized and unsupported files
 * are refused, and pins exact pixel rules with small hand-made BMPs. Encoders are checked by
 * decoding their output again and by running external format checkers. One shared const instance
 * of each codec serves every test; PixelAt and MaxDifference read the bitmap's straight pixels as
 * blue, green, red, alpha bytes.
 */
#include "ExternalTools.h"

#include <support/TestEnvironment.h>
#include <viewkit/Codec_BMP.h>
#include <viewkit/Codec_JPEG.h>
#include <viewkit/Codec_PNG.h>
#include <viewkit/Codec_WEBP.h>
#include <viewkit/JBitmap.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <zlib.h>

namespace {

// Relative to the directory the tests run in.
const std::string Images = "tests/viewkit/data/images/";

const Codec_BMP Bmp;
const Codec_PNG Png;
const Codec_JPEG Jpeg;
const Codec_WEBP Webp;

// Picks the codec by extension; any other name, .webp included, gets WebP.
const ImageCodec& CodecFor(const std::string& name)
{
    if (name.ends_with(".bmp"))
        return Bmp;
    if (name.ends_with(".png"))
        return Png;
    if (name.ends_with(".jpg"))
        return Jpeg;
    return Webp;
}

// Straight pixel (blue, green, red, alpha) as 0xAARRGGBB.
uint32_t PixelAt(const JBitmap& bitmap, int x, int y)
{
    uint32_t value = 0;
    // Rows are Width() pixels of 4 bytes with no padding; the 64-bit index keeps y * Width * 4 out
    // of int arithmetic.
    std::memcpy(&value, bitmap.Pixel() + (int64_t(y) * bitmap.Width() + x) * 4, 4);
    return value;
}

// Largest difference of one channel against the reference.
int MaxDifference(const JBitmap& bitmap, const RgbaImage& reference)
{
    int worst = 0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            const uint8_t* ours = bitmap.Pixel() + (int64_t(y) * bitmap.Width() + x) * 4;
            const uint8_t* theirs = reference.pixels.data() + (int64_t(y) * reference.width + x) * 4;
            // The bitmap's bytes are blue, green, red, alpha and the reference's are red, green,
            // blue, alpha, so reference channel c is compared with bitmap byte order[c].
            const int order[4] = {2, 1, 0, 3};
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(ours[order[c]]) - int(theirs[c])));
        }
    return worst;
}

// One sample file, the largest channel difference allowed against its reference, and whether the
// decoder must make a premultiplied copy.
struct Fixture
{
    const char* name;
    int tolerance;
    bool premultiplied;
};

class ReferenceDecoding : public testing::TestWithParam<Fixture>
{
};

TEST_P(ReferenceDecoding, MatchesTheReferenceDecoder)
{
    const Fixture& fixture = GetParam();
    RgbaImage reference;
    // The reference sits beside the sample as its name plus ".pam", for example rgba8.png.pam.
    ASSERT_TRUE(ReadPam(Images + fixture.name + ".pam", reference));
    JBitmap bitmap;
    ASSERT_TRUE(CodecFor(fixture.name).LoadFile((Images + fixture.name).c_str(), &bitmap));
    // The sizes are asserted first because MaxDifference walks the reference's size through the
    // bitmap's rows.
    ASSERT_EQ(bitmap.Width(), reference.width);
    ASSERT_EQ(bitmap.Height(), reference.height);
    EXPECT_LE(MaxDifference(bitmap, reference), fixture.tolerance);
    EXPECT_EQ(bitmap.HasPremultiplied(), fixture.premultiplied);
}

// BMP and PNG equal Pillow's decoding; JPEG and WebP equal djpeg's and dwebp's within one step.
INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceDecoding,
                         testing::Values(Fixture{"rgb24.bmp", 0, false}, Fixture{"rgb32.bmp", 0, false},
                                         Fixture{"grey8.bmp", 0, false}, Fixture{"palette8.bmp", 0, false},
                                         Fixture{"palette4.bmp", 0, false}, Fixture{"mono1.bmp", 0, false},
                                         Fixture{"topdown24.bmp", 0, false}, Fixture{"rgb8.png", 0, false},
                                         Fixture{"rgba8.png", 0, true}, Fixture{"grey8.png", 0, false},
                                         Fixture{"grey1.png", 0, false}, Fixture{"grey2.png", 0, false},
                                         Fixture{"grey4.png", 0, false}, Fixture{"greyalpha8.png", 0, true},
                                         Fixture{"palette8.png", 0, false}, Fixture{"palette4.png", 0, false},
                                         Fixture{"palette8trns.png", 0, true},
                                         Fixture{"rgba8interlaced.png", 0, true},
                                         Fixture{"rgb16.png", 0, false}, Fixture{"rgba16.png", 0, true},
                                         Fixture{"colour.jpg", 1, false}, Fixture{"grey.jpg", 1, false},
                                         Fixture{"progressive.jpg", 1, false}, Fixture{"cmyk.jpg", 1, false},
                                         Fixture{"lossy.webp", 1, false}, Fixture{"lossless.webp", 1, true}),
                         [](const testing::TestParamInfo<Fixture>& info) {
                             // Test names allow only letters, digits and underscores, so
                             // "rgb24.bmp" becomes "rgb24_bmp".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(ImageCodecs, PremultipliedCopyFollowsAlpha)
{
    JBitmap bitmap;
    ASSERT_TRUE(Png.LoadFile((Images + "rgba8.png").c_str(), &bitmap));
    // Only the blue byte and alpha are checked per pixel, and the division truncates: a straight
    // 200 with alpha 128 must become 100 (25600 / 255 = 100.39).
    for (int i = 0; i < bitmap.Width() * bitmap.Height() * 4; i += 4) {
        const unsigned alpha = bitmap.Pixel()[i + 3];
        ASSERT_EQ(bitmap.Premultiplied()[i], bitmap.Pixel()[i] * alpha / 255);
        ASSERT_EQ(bitmap.Premultiplied()[i + 3], alpha);
    }
}

TEST(ImageCodecs, TransparencyChunksOfGreyAndRgbImagesAreNotApplied)
{
    for (const auto& [file, same] :
         {std::pair{"grey8trns.png", "grey8.png.pam"}, {"rgb8trns.png", "rgb8.png.pam"}}) {
        SCOPED_TRACE(file);
        JBitmap bitmap;
        ASSERT_TRUE(Png.LoadFile((Images + file).c_str(), &bitmap));
        RgbaImage reference;
        ASSERT_TRUE(ReadPam(Images + same, reference));
        // Each file with a transparency chunk must decode exactly like the reference of its
        // counterpart without one, and must have no premultiplied copy.
        EXPECT_EQ(MaxDifference(bitmap, reference), 0);
        EXPECT_FALSE(bitmap.HasPremultiplied());
    }
}

TEST(ImageCodecs, SixteenBitGreyKeepsTheHighByte)
{
    JBitmap bitmap;
    ASSERT_TRUE(Png.LoadFile((Images + "grey16.png").c_str(), &bitmap));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            // The expected grey is the sample's high byte: at x 1, y 0 the value 1700 gives 1700
            // >> 8 = 6, so the pixel is 0xFF060606.
            const uint32_t grey = uint32_t(x * 1700 + y * 3) >> 8;
            ASSERT_EQ(PixelAt(bitmap, x, y), 0xFF000000u | grey << 16 | grey << 8 | grey) << x << "," << y;
        }
}

TEST(ImageCodecs, SixteenBitBmpChannelsExpandByTheTable)
{
    const uint8_t expand[32] = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,
                                90,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                181, 189, 197, 206, 214, 222, 230, 239, 247, 255};
    JBitmap bitmap;
    ASSERT_TRUE(Bmp.LoadFile((Images + "rgb16.bmp").c_str(), &bitmap));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Red follows x, green follows y and blue follows x + y, each through the table modulo
            // 32, with alpha opaque.
            const uint32_t expected = 0xFF000000u | uint32_t(expand[x % 32]) << 16 |
                                      uint32_t(expand[y % 32]) << 8 | expand[(x + y) % 32];
            ASSERT_EQ(PixelAt(bitmap, x, y), expected) << x << "," << y;
        }
}

TEST(ImageCodecs, PaletteIndexBeyondTheTableIsRefused)
{
    JBitmap bitmap;
    EXPECT_FALSE(Png.LoadFile((Images + "paletteindex.png").c_str(), &bitmap));
    // A refused load leaves the bitmap empty rather than half filled.
    EXPECT_TRUE(bitmap.IsEmpty());
}

TEST(ImageCodecs, AnimatedWebpIsRefused)
{
    JBitmap bitmap;
    EXPECT_FALSE(Webp.LoadFile((Images + "animated.webp").c_str(), &bitmap));
}

TEST(ImageCodecs, TruncatedFilesFail)
{
    for (const char* name :
         {"rgb24.bmp", "palette8.bmp", "rgb8.png", "rgba8interlaced.png", "palette8.png", "colour.jpg",
          "progressive.jpg", "grey.jpg", "cmyk.jpg", "lossy.webp", "lossless.webp"}) {
        const JVector<unsigned char> data = ReadBytes(Images + name);
        ASSERT_FALSE(data.IsEmpty()) << name;
        // A JPEG cut at size - 2 has only lost its end marker: see below.
        const size_t last = size_t(data.Size()) - (std::string(name).ends_with(".jpg") ? 3 : 2);
        // Each file is cut to nothing, one byte, half its length, and just short of its end; every
        // cut must fail.
        for (size_t size : {size_t(0), size_t(1), size_t(data.Size()) / 2, last}) {
            JBitmap bitmap;
            EXPECT_FALSE(CodecFor(name).Load(data.Data(), size, &bitmap)) << name << " cut at " << size;
        }
    }
}

// djpeg decodes these fully; the reference is its decoding of the whole file.
TEST(ImageCodecs, JpegWithoutItsEndMarkerDecodesWhole)
{
    for (const char* name : {"colour.jpg", "grey.jpg", "progressive.jpg", "cmyk.jpg"}) {
        SCOPED_TRACE(name);
        const JVector<unsigned char> data = ReadBytes(Images + name);
        ASSERT_GT(data.Size(), 2);
        // The file must end in the 0xFF 0xD9 end marker so that cutting two bytes removes exactly
        // that marker.
        ASSERT_EQ(data[data.Size() - 2], 0xFF);
        ASSERT_EQ(data[data.Size() - 1], 0xD9);
        RgbaImage reference;
        ASSERT_TRUE(ReadPam(Images + name + ".pam", reference));
        JBitmap bitmap;
        ASSERT_TRUE(Jpeg.Load(data.Data(), size_t(data.Size()) - 2, &bitmap));
        ASSERT_EQ(bitmap.Width(), reference.width);
        ASSERT_EQ(bitmap.Height(), reference.height);
        EXPECT_LE(MaxDifference(bitmap, reference), 1);
    }
}

// A progressive file cut between two scans decodes blurred without a
// warning from libjpeg: the later scans' detail is missing.
TEST(ImageCodecs, ProgressiveJpegCutBetweenScansIsRefused)
{
    const JVector<unsigned char> data = ReadBytes(Images + "progressive.jpg");
    int lastScan = -1;
    // 0xFF 0xDA opens a scan; the loop keeps the last such offset, so the cut keeps every scan
    // before the last one.
    for (int i = 0; i + 1 < data.Size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xDA)
            lastScan = i;
    ASSERT_GT(lastScan, 0);
    JBitmap bitmap;
    EXPECT_FALSE(Jpeg.Load(data.Data(), size_t(lastScan), &bitmap));
}

TEST(ImageCodecs, JpegWarningsOtherThanAnEarlyEndAreHarmlessAndSilent)
{
    JVector<unsigned char> data = ReadBytes(Images + "colour.jpg");
    JBitmap original;
    ASSERT_TRUE(Jpeg.Load(data, &original));
    // Two stray bytes before the start-of-scan marker: libjpeg warns about extraneous data.
    int scan = 2;
    // Starting at offset 2 steps past the start-of-image marker.
    while (scan + 1 < data.Size() && !(data[scan] == 0xFF && data[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 1, data.Size());
    // Both bytes go in at the same offset, so the file reads 0x12 0x34 just before the marker.
    data.Insert(scan, 0x34);
    data.Insert(scan, 0x12);
    // Stderr is captured across both loads: neither the stray bytes nor the cut at three quarters
    // may print anything.
    testing::internal::CaptureStderr();
    JBitmap bitmap;
    const bool loaded = Jpeg.Load(data, &bitmap);
    JBitmap truncated;
    const bool truncatedLoaded = Jpeg.Load(data.Data(), size_t(data.Size()) * 3 / 4, &truncated);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(truncatedLoaded);
    ASSERT_EQ(bitmap.Width(), original.Width());
    // The stray bytes must not change a single pixel.
    EXPECT_EQ(std::memcmp(bitmap.Pixel(), original.Pixel(), size_t(bitmap.Width()) * bitmap.Height() * 4), 0);
}

// Big-endian 32-bit value at a position.
void Put32(JVector<unsigned char>& data, int at, uint32_t value)
{
    // Writes the most significant byte first: 30000 becomes 00 00 75 30.
    for (int i = 0; i < 4; ++i)
        data[at + i] = uint8_t(value >> (24 - 8 * i));
}

TEST(ImageCodecs, OversizedImagesFailBeforeAllocating)
{
    JBitmap bitmap;
    // PNG header announcing 30000 x 30000 (CRC made right).
    JVector<unsigned char> png = ReadBytes(Images + "rgb8.png");
    // Bytes 16 and 20 hold the width and height in the IHDR chunk; its CRC at 29 covers the chunk
    // type and data, the 17 bytes from offset 12.
    Put32(png, 16, 30000);
    Put32(png, 20, 30000);
    Put32(png, 29, uint32_t(crc32(0, png.Data() + 12, 17)));
    EXPECT_FALSE(Png.Load(png, &bitmap));
    // JPEG frame header announcing 60000 x 60000.
    JVector<unsigned char> jpeg = ReadBytes(Images + "colour.jpg");
    int frame = 2;
    // Finds the baseline frame marker 0xFF 0xC0; the height and width follow at frame + 5 and
    // frame + 7, after the two-byte length and the precision byte.
    while (frame + 1 < jpeg.Size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0))
        ++frame;
    ASSERT_LT(frame + 8, jpeg.Size());
    jpeg[frame + 5] = jpeg[frame + 7] = 0xEA;
    jpeg[frame + 6] = jpeg[frame + 8] = 0x60;
    EXPECT_FALSE(Jpeg.Load(jpeg, &bitmap));
    // Lossless WebP announcing 16383 x 16383 (within a side, beyond the pixel bound).
    JVector<unsigned char> webp = ReadBytes(Images + "lossless.webp");
    ASSERT_EQ(std::memcmp(webp.Data() + 12, "VP8L", 4), 0);
    const uint32_t bits =
        uint32_t(webp[21]) | uint32_t(webp[22]) << 8 | uint32_t(webp[23]) << 16 | uint32_t(webp[24]) << 24;
    // VP8L stores width - 1 and height - 1 in 14 bits each from bit 0, and the top four bits hold
    // alpha and version, which are kept; 16382 makes each side 16383.
    const uint32_t sizes = (bits & ~0x0FFFFFFFu) | 16382u | 16382u << 14;
    for (int i = 0; i < 4; ++i)
        webp[21 + i] = uint8_t(sizes >> (8 * i));
    EXPECT_FALSE(Webp.Load(webp, &bitmap));
    // As with the bad palette index, a refused load leaves nothing in the bitmap.
    EXPECT_TRUE(bitmap.IsEmpty());
}

// An uncompressed BMP file: header, colour table and the given file rows.
JVector<unsigned char> MakeBmp(int width, int height, int depth, const JVector<unsigned char>& table,
                               const JVector<unsigned char>& rows)
{
    // 54 bytes hold the 14-byte file header and a 40-byte info header. put writes little-endian
    // fields: file size at 2, data offset at 10, header size at 14, width and height at 18 and 22,
    // planes at 26 and depth at 28. Everything else, compression included, stays zero.
    JVector<unsigned char> file(54);
    const uint32_t offset = 54 + uint32_t(table.Size());
    auto put = [&](int at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + i] = uint8_t(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, offset + uint32_t(rows.Size()), 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, uint32_t(depth), 2);
    file.Append(table);
    file.Append(rows);
    return file;
}

TEST(ImageCodecs, BmpRowsAndOrientation)
{
    // Two rows of 2 pixels, 6 bytes each plus 2 padding bytes.
    const JVector<unsigned char> rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // Pixel bytes go blue, green, red, so 1, 2, 3 reads 0xFF030201.
    JBitmap bitmap;
    ASSERT_TRUE(Bmp.Load(MakeBmp(2, 2, 24, {}, rows), &bitmap));
    EXPECT_EQ(PixelAt(bitmap, 0, 1), 0xFF030201u); // the first file row is the bottom row
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xFF0C0B0Au);
    // A negative height stores the rows top down, so the same bytes land the other way up.
    ASSERT_TRUE(Bmp.Load(MakeBmp(2, -2, 24, {}, rows), &bitmap));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF030201u);
    EXPECT_EQ(PixelAt(bitmap, 1, 1), 0xFF0C0B0Au);
}

TEST(ImageCodecs, BmpPixelRules)
{
    JBitmap bitmap;
    // The fourth byte of a 32-bit pixel is ignored: alpha 0 in the file still decodes opaque.
    ASSERT_TRUE(Bmp.Load(MakeBmp(1, 1, 32, {}, {9, 8, 7, 0}), &bitmap));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF070809u);
    // 16-bit pixels are little-endian 5-5-5: 0x7FFF fills all three channels and gives white,
    // while 0x8000 has only the top bit and gives black, so that bit is ignored.
    ASSERT_TRUE(Bmp.Load(MakeBmp(2, 1, 16, {}, {0xFF, 0x7F, 0x00, 0x80}), &bitmap));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xFF000000u);
    JVector<unsigned char> table(256 * 4);
    // Palette entry 5 starts at byte 20 and is stored blue, green, red, unused, so 10, 20, 30
    // gives 0xFF1E140A; the row is index 5 padded to 4 bytes.
    table[20] = 10;
    table[21] = 20;
    table[22] = 30;
    ASSERT_TRUE(Bmp.Load(MakeBmp(1, 1, 8, table, {5, 0, 0, 0}), &bitmap));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF1E140Au);
}

TEST(ImageCodecs, MalformedBmpsAreRefused)
{
    const JVector<unsigned char> rows = {1, 2, 3, 0};
    JVector<unsigned char> bitFields = MakeBmp(1, 1, 24, {}, rows);
    // Offset 30 is the compression field, and 3 asks for bit fields.
    bitFields[30] = 3;
    JVector<unsigned char> bigHeader = MakeBmp(1, 1, 24, {}, rows);
    // Only the 40-byte info header is accepted.
    bigHeader[14] = 108;
    JVector<unsigned char> shortRows = MakeBmp(1, 2, 24, {}, rows);
    shortRows[2] = 54; // file size consistent with the short data
    // The header claims 30000 x 30000 pixels over a single 4-byte row.
    JVector<unsigned char> huge = MakeBmp(30000, 30000, 24, {}, rows);
    JVector<unsigned char> sizeBeyondData = MakeBmp(1, 1, 24, {}, rows);
    // The declared file size, 200, exceeds the 58 bytes present.
    sizeBeyondData[2] = 200;
    // A table of two entries is read with index 2; an 8-bit file needs a table, and a 24-bit one
    // must have none.
    const std::pair<const char*, JVector<unsigned char>> cases[] = {
        {"bit fields", bitFields},
        {"108-byte header", bigHeader},
        {"rows beyond the data", shortRows},
        {"oversized", huge},
        {"index beyond the table", MakeBmp(1, 1, 8, {0, 0, 0, 0, 9, 9, 9, 0}, {2, 0, 0, 0})},
        {"8 bits without a table", MakeBmp(1, 1, 8, {}, {0, 0, 0, 0})},
        {"24 bits with a table", MakeBmp(1, 1, 24, {0, 0, 0, 0}, rows)},
        {"file size beyond the data", sizeBeyondData},
    };
    for (const auto& [name, file] : cases) {
        JBitmap bitmap;
        EXPECT_FALSE(Bmp.Load(file, &bitmap)) << name;
    }
}

// A bitmap with varied colours and alpha.
JBitmap Pattern(int width, int height)
{
    JBitmap bitmap(width, height, false);
    for (int i = 0; i < width * height; ++i) {
        // OR-ing in 0x20000000 keeps every alpha byte at 0x20 or more, never zero.
        const uint32_t value = uint32_t(i * 2654435761u) | 0x20000000u;
        std::memcpy(bitmap.Pixel() + i * 4, &value, 4);
    }
    return bitmap;
}

TEST(ImageCodecs, BmpWriterLayout)
{
    JBitmap bitmap = Pattern(3, 1);
    JVector<unsigned char> file;
    ASSERT_TRUE(Bmp.Save(file, &bitmap));
    // 3 pixels at 3 bytes make 9 bytes, padded to 12, after the 54-byte header: 66 in all, with
    // bytes 63 to 65 as that padding.
    ASSERT_EQ(file.Size(), 66);
    EXPECT_EQ(file[2] | file[3] << 8, 66);
    EXPECT_EQ(file[10], 54);
    EXPECT_EQ(file[63] | file[64] | file[65], 0);
    JBitmap decoded;
    ASSERT_TRUE(Bmp.Load(file, &decoded));
    // The writer keeps no alpha: colours come back as written, with alpha forced to 0xFF.
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(PixelAt(decoded, x, 0), PixelAt(bitmap, x, 0) | 0xFF000000u);
}

TEST(ImageCodecs, EncodersRoundTrip)
{
    const JBitmap bitmap = Pattern(41, 17);
    JVector<unsigned char> data;
    JBitmap decoded;
    ASSERT_TRUE(Png.Save(data, &bitmap));
    ASSERT_TRUE(Png.Load(data, &decoded));
    // PNG must round-trip every byte, alpha included.
    EXPECT_EQ(std::memcmp(decoded.Pixel(), bitmap.Pixel(), 41 * 17 * 4), 0);
    // JPEG drops alpha; lossy WebP keeps it exactly.
    for (const ImageCodec* codec :
         {static_cast<const ImageCodec*>(&Jpeg), static_cast<const ImageCodec*>(&Webp)}) {
        ASSERT_TRUE(codec->Save(data, &bitmap));
        ASSERT_TRUE(codec->Load(data, &decoded));
        ASSERT_EQ(decoded.Width(), 41);
        ASSERT_EQ(decoded.Height(), 17);
        for (int i = 0; i < 41 * 17; ++i)
            ASSERT_EQ(decoded.Pixel()[i * 4 + 3], codec == &Jpeg ? 0xFF : bitmap.Pixel()[i * 4 + 3]) << i;
    }
    // Every encoder must refuse a bitmap with no pixels.
    JBitmap empty;
    for (const ImageCodec* codec :
         {static_cast<const ImageCodec*>(&Bmp), static_cast<const ImageCodec*>(&Png),
          static_cast<const ImageCodec*>(&Jpeg), static_cast<const ImageCodec*>(&Webp)})
        EXPECT_FALSE(codec->Save(data, &empty));
}

TEST(ImageCodecs, EncodedFilesPassTheFormatCheckers)
{
    const std::string folder = MakeTestFolder("encoded");
    const JBitmap bitmap = Pattern(64, 48);
    ASSERT_TRUE(Png.SaveFile((folder + "/out.png").c_str(), &bitmap));
    ASSERT_TRUE(Webp.SaveFile((folder + "/out.webp").c_str(), &bitmap));
    ASSERT_TRUE(Jpeg.SaveFile((folder + "/out.jpg").c_str(), &bitmap));
    // Each external tool must exit with status 0 on its file.
    EXPECT_EQ(RunProgram({"pngcheck", "-q", folder + "/out.png"}), 0);
    EXPECT_EQ(RunProgram({"webpinfo", "-quiet", folder + "/out.webp"}), 0);
    EXPECT_EQ(RunProgram({"djpeg", "-outfile", "/dev/null", folder + "/out.jpg"}), 0);
    JBitmap decoded;
    ASSERT_TRUE(Png.LoadFile((folder + "/out.png").c_str(), &decoded));
    EXPECT_EQ(std::memcmp(decoded.Pixel(), bitmap.Pixel(), 64 * 48 * 4), 0);
    // A missing file fails to load, and a path through a missing folder fails to save.
    EXPECT_FALSE(Png.LoadFile((folder + "/missing.png").c_str(), &decoded));
    EXPECT_FALSE(Png.SaveFile((folder + "/no/such/folder.png").c_str(), &bitmap));
}

} // namespace
