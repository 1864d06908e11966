/*
 * Checks how JImage picks a decoder from a buffer's leading bytes. It saves and loads a 3 x 2
 * image through four formats, both in memory and on disk. It also checks that format values
 * outside those four are refused and that an image stays empty when its source can't be read.
 * ChosenFor maps the codec that Decoder returns back to an enum by its dynamic type, so the table
 * can name the expected decoder or none.
 */
#include <support/TestEnvironment.h>

#include <corekit/JFile.h>
#include <viewkit/Codec_BMP.h>
#include <viewkit/Codec_JPEG.h>
#include <viewkit/Codec_PNG.h>
#include <viewkit/Codec_WEBP.h>
#include <viewkit/JImage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>

namespace {

enum class Chosen
{
    None,
    Bmp,
    Png,
    Jpeg,
    Webp
};

Chosen ChosenFor(const std::string& bytes)
{
    const ImageCodec* codec =
        JImage::Decoder(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!codec)
        return Chosen::None;
    if (dynamic_cast<const Codec_BMP*>(codec))
        return Chosen::Bmp;
    if (dynamic_cast<const Codec_PNG*>(codec))
        return Chosen::Png;
    if (dynamic_cast<const Codec_JPEG*>(codec))
        return Chosen::Jpeg;
    // The last cast decides between WEBP and no known codec.
    return dynamic_cast<const Codec_WEBP*>(codec) ? Chosen::Webp : Chosen::None;
}

TEST(JImage, DecoderIsChosenByTheLeadingBytes)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string bytes;
        Chosen chosen;
    };
    // The s suffix keeps the embedded zero bytes of the RIFF cases; a plain literal would end the
    // string at the first zero. Each signature one byte short, "MB" reversed, and a RIFF header
    // naming WAVE all choose nothing.
    const Case cases[] = {
        {"", Chosen::None},
        {"B", Chosen::None},
        {"BM", Chosen::Bmp},
        {"BMxxxxxxxxxxxxxxxxxxx", Chosen::Bmp},
        {"MB", Chosen::None},
        {"\x89PNG\r\n\x1a\n"s, Chosen::Png},
        {"\x89PNG\r\n\x1a"s, Chosen::None},
        {"\xFF\xD8\xFF"s, Chosen::Jpeg},
        {"\xFF\xD8"s, Chosen::None},
        {"RIFF\0\0\0\0WEB"s, Chosen::None},
        {"RIFF\0\0\0\0WEBP"s, Chosen::Webp},
        {"RIFF\0\0\0\0WAVE"s, Chosen::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChosenFor(c.bytes), c.chosen) << c.bytes.size();
}

JImage Sample()
{
    JImage image;
    JBitmap pixels(3, 2, false);
    const uint32_t colours[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF000000};
    // Six 32-bit pixels fill the 3 x 2 bitmap, 24 bytes in row order.
    std::memcpy(pixels.Pixel(), colours, sizeof colours);
    // Assigns through the JBitmap base so the image takes these pixels.
    static_cast<JBitmap&>(image) = pixels;
    return image;
}

TEST(JImage, SavesAndLoadsEveryFormatThroughMemoryAndFiles)
{
    const JImage image = Sample();
    const std::string folder = MakeTestFolder("images");
    for (JImage::Format format : {JImage::BMP, JImage::PNG, JImage::JPEG, JImage::WEBP}) {
        SCOPED_TRACE(int(format));
        JVector<unsigned char> data;
        ASSERT_TRUE(image.Save(data, format));
        JImage fromMemory(data);
        EXPECT_EQ(fromMemory.Width(), 3);
        EXPECT_EQ(fromMemory.Height(), 2);

        // The file's name says nothing; its first bytes choose the decoder.
        const JString path = JString(folder + "/image" + std::to_string(int(format)) + ".png");
        ASSERT_TRUE(image.Save(path, format));
        JImage fromFile(path);
        EXPECT_EQ(fromFile.Width(), 3);
        EXPECT_EQ(fromFile.Height(), 2);
        if (format == JImage::BMP || format == JImage::PNG) {
            // 24 bytes cover all six pixels. BMP and PNG must give them back exactly, while JPEG
            // and WEBP are checked by size only.
            EXPECT_EQ(std::memcmp(fromFile.Pixel(), image.Pixel(), 24), 0);
        }
    }
}

TEST(JImage, UnknownFormatSavesNothing)
{
    const JImage image = Sample();
    const std::string folder = MakeTestFolder("formats");
    // The test takes 0 and 5 as values that name none of the four formats.
    for (int format : {0, 5}) {
        JVector<unsigned char> data{1, 2, 3};
        EXPECT_FALSE(image.Save(data, JImage::Format(format)));
        // A refused save leaves the buffer's three bytes as they were.
        EXPECT_EQ(data.Size(), 3);
        const std::string path = folder + "/unknown" + std::to_string(format);
        EXPECT_FALSE(image.Save(JString(path), JImage::Format(format)));
        EXPECT_FALSE(JFile::Exists(path.c_str()));
    }
}

TEST(JImage, UnreadableSourcesLeaveTheImageEmpty)
{
    const std::string folder = MakeTestFolder("unreadable");
    JFile empty(JString(folder + "/empty.png"));
    ASSERT_TRUE(empty.Open(JFile::WriteOnly | JFile::Create));
    empty.Close();
    JFile text(JString(folder + "/text.png"));
    ASSERT_TRUE(text.Open(JFile::WriteOnly | JFile::Create));
    ASSERT_EQ(text.Write("hello", 5), 5);
    text.Close();

    for (const char* name : {"/missing.png", "/empty.png", "/text.png"}) {
        JImage image;
        EXPECT_FALSE(image.Load(JString(folder + name))) << name;
        EXPECT_TRUE(image.IsEmpty());
    }
    const unsigned char bm[] = {'B', 'M'};
    // "BM" alone chooses the BMP decoder, as the first test shows, yet is too short to yield an
    // image.
    JImage image(bm, sizeof bm);
    EXPECT_TRUE(image.IsEmpty());
}

} // namespace
