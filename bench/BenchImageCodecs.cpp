/*
 * Builds one synthetic 1920 x 1080 picture and encodes it once into four files: PNG with alpha,
 * RGB PNG, JPEG and WebP. It then times decoding each file both through libpng, libjpeg or libwebp
 * directly and through the viewkit codecs. Each PlainDecode row stores its mean seconds per decode
 * in gPlainSeconds. The CodecDecode row for the same format, registered after it, divides its own
 * mean by that value. The Format values serve both as the range(0) argument and as indices into
 * every per-format array.
 */
#include <viewkit/Codec_JPEG.h>
#include <viewkit/Codec_PNG.h>
#include <viewkit/Codec_WEBP.h>
#include <viewkit/JBitmap.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

// Decoding a 1920 x 1080 image through our codecs against a plain decoding
// loop of the same library into a fresh buffer, in the same process. The
// codec rows report "x_plain", their time as a multiple of the plain loop's.

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

// FormatCount must stay last because it sizes gPlainSeconds, Plain, the codec table and the vector
// of encoded files.
enum Format
{
    Png,
    PngOpaque,
    Jpeg,
    Webp,
    FormatCount
};

// A photo-like opaque picture: smooth gradients with some fine detail.
JBitmap Picture()
{
    JBitmap bitmap(Width, Height, false);
    uint8_t* pixel = bitmap.Pixel();
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x, pixel += 4) {
            // Shifting the 32-bit product right by 28 keeps its top four bits, so noise runs from
            // 0 to 15.
            const unsigned noise = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 28;
            // Before noise is added, the first channel ramps from 0 at x = 0 to 254 at x = 1919
            // (1919 * 255 / 1920), and the second channel ramps the same way down the rows.
            pixel[0] = uint8_t(x * 255 / Width + noise);
            pixel[1] = uint8_t(y * 255 / Height);
            pixel[2] = uint8_t((x + y) / 12 + noise);
            pixel[3] = 0xFF;
        }
    return bitmap;
}

void AppendPng(png_structp png, png_bytep data, size_t length)
{
    static_cast<JVector<unsigned char>*>(png_get_io_ptr(png))->Append(data, int(length));
}

// Our encoder always writes RGBA; photos are mostly RGB PNGs, which decode
// without a premultiplied copy.
JVector<unsigned char> RgbPng(const JBitmap& picture)
{
    JVector<unsigned char> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error longjmps back here, where both structs are freed and an empty vector is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &file, AppendPng, nullptr);
    png_set_IHDR(png, info, Width, Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows hold four bytes per pixel in B, G, R, filler order. png_set_bgr reads them as BGR
    // and png_set_filler drops the fourth byte, so the file holds three-byte RGB.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < Height; ++y)
        png_write_row(png, picture.Pixel() + size_t(y) * Width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

const JVector<unsigned char>& Encoded(Format format)
{
    // Initialized once, on the first call. An encoding failure is only reported, and the vectors
    // are returned all the same.
    static const std::vector<JVector<unsigned char>> files = [] {
        const JBitmap picture = Picture();
        std::vector<JVector<unsigned char>> result(FormatCount);
        result[PngOpaque] = RgbPng(picture);
        if (!Codec_PNG().Save(result[Png], &picture) || !Codec_JPEG().Save(result[Jpeg], &picture) ||
            !Codec_WEBP().Save(result[Webp], &picture))
            std::fprintf(stderr, "encoding the benchmark picture failed\n");
        return result;
    }();
    return files[format];
}

// Holds the mean seconds of one plain decode for each format; it stays zero until that format's
// PlainDecode row has run.
double gPlainSeconds[FormatCount] = {};

struct PngSource
{
    const unsigned char* data;
    size_t size;
    size_t position;
};

void PngRead(png_structp png, png_bytep target, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // position never exceeds size, so the subtraction cannot wrap. A read past the end raises
    // png_error, which longjmps to PlainPng's setjmp and makes it return false.
    if (length > source->size - source->position)
        png_error(png, "end of data");
    std::memcpy(target, source->data + source->position, length);
    source->position += length;
}

bool PlainPng(const JVector<unsigned char>& file, uint8_t* pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngSource source = {file.Data(), size_t(file.Size()), 0};
    // Every row pointer is set before setjmp, so nothing the error path uses changes after it.
    // Each row starts Width * 4 bytes after the previous one.
    std::vector<png_bytep> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[size_t(y)] = pixels + size_t(y) * Width * 4;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, PngRead);
    png_read_info(png, info);
    // An RGB file gains an opaque fourth byte, and both files are read in B, G, R order. As a
    // result both PNG files fill the buffer with four bytes per pixel, and the alpha file keeps
    // its own alpha.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool PlainJpeg(const JVector<unsigned char>& file, uint8_t* pixels)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // jpeg_std_error's default handler ends the process on a fatal error instead of returning, so
    // this function returns only true.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.Data(), static_cast<unsigned long>(file.Size()));
    jpeg_read_header(&info, TRUE);
    // JCS_EXT_BGRA is a libjpeg-turbo output space that writes four bytes per pixel, in the same
    // order the PNG loop produces.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * Width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool PlainWebp(const JVector<unsigned char>& file, uint8_t* pixels)
{
    // Decodes straight into the caller's buffer with a stride of Width * 4 bytes; the null pointer
    // returned on failure converts to false.
    return WebPDecodeBGRAInto(file.Data(), size_t(file.Size()), pixels, size_t(Width) * Height * 4,
                              Width * 4);
}

bool (*const Plain[FormatCount])(const JVector<unsigned char>&, uint8_t*) = {PlainPng, PlainPng, PlainJpeg,
                                                                             PlainWebp};

void PlainDecode(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    const JVector<unsigned char>& file = Encoded(format);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Each decoded image gets its own buffer, as the codecs' bitmaps do.
        const std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(Width) * Height * 4]);
        if (!Plain[format](file, pixels.get()))
            state.SkipWithError("plain decoding failed");
        benchmark::DoNotOptimize(pixels.get());
    }
    // The measured span covers the whole loop, buffer allocation included, divided by the
    // iteration count: 50 iterations in 0.5 s store 0.01 s.
    gPlainSeconds[format] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                            double(state.iterations());
    state.counters["file_KiB"] = double(file.Size()) / 1024;
}

void CodecDecode(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    const JVector<unsigned char>& file = Encoded(format);
    const Codec_PNG png;
    const Codec_JPEG jpeg;
    const Codec_WEBP webp;
    const ImageCodec* codecs[FormatCount] = {&png, &png, &jpeg, &webp};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        JBitmap bitmap;
        if (!codecs[format]->Load(file, &bitmap))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(bitmap.Pixel());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           double(state.iterations());
    // A plain time of 10 ms and a codec time of 12 ms give an x_plain of 1.2. The counter is left
    // out if the plain row has not run.
    if (gPlainSeconds[format] > 0)
        state.counters["x_plain"] = seconds / gPlainSeconds[format];
}

// range(0): 0 PNG with alpha, 1 RGB PNG, 2 JPEG, 3 WebP. Each plain loop runs
// before its codec row.
BENCHMARK(PlainDecode)->Arg(Png)->Unit(benchmark::kMillisecond);
BENCHMARK(CodecDecode)->Arg(Png)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDecode)->Arg(PngOpaque)->Unit(benchmark::kMillisecond);
BENCHMARK(CodecDecode)->Arg(PngOpaque)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDecode)->Arg(Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(CodecDecode)->Arg(Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDecode)->Arg(Webp)->Unit(benchmark::kMillisecond);
BENCHMARK(CodecDecode)->Arg(Webp)->Unit(benchmark::kMillisecond);

} // namespace
