// PNG files: what each writer wrote reads back with the channels it keeps, in libpng as in our
// reader; other writers' formats (packed samples and interlacing too) read as RGB or with their
// transparency, and failures say why. libpng, which the program does not use, is the independent
// writer and reader here.
#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Png.h"

namespace {

// The path depends on the name alone, so two tests using one name would share a file. That is why
// some callers add a prefix: "alpha-" keeps the "gray" of one table apart from the "gray" of
// another.
std::string TempPath(const std::string& name) { return ::testing::TempDir() + "qv-png-" + name + ".png"; }

// The file as libpng reads it, as 0xAARRGGBB.
std::vector<std::uint32_t> ReadWithLibpng(const std::string& path, int& width, int& height) {
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call.
    png_image in{};
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, path.c_str())) {
        // A failure is recorded and an empty vector returned, since ASSERT macros only work in
        // functions returning void. Width and height are then left as the caller set them.
        ADD_FAILURE() << "libpng cannot read " << path << ": " << in.message;
        return {};
    }
    // The format is chosen after the header is read, because that call fills in the file's own.
    // libpng then converts to this one, giving alpha 255 where the file has none.
    in.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB
    std::vector<std::uint32_t> pixels(static_cast<size_t>(in.width) * in.height);
    // A row stride of 0 means rows without padding, so pixel (x, y) lands at y * width + x. No
    // background colour is needed because the alpha is kept.
    if (!png_image_finish_read(&in, nullptr, pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << "libpng cannot read " << path << ": " << in.message;
        return {};
    }
    width = static_cast<int>(in.width);
    height = static_cast<int>(in.height);
    return pixels;
}

// Rows padded past the width and every bit of every pixel set somewhere: the alpha writer keeps all
// four channels, the RGB writer ignores the top byte and its files read as opaque, and the RGB
// reader, which screenshots and golden frames use, drops the alpha of either. Each file is read by
// libpng as well as by our reader, so that a writer and a reader sharing a fault cannot agree.
TEST(Png, EachWriterReadsBackWithTheChannelsItKeeps) {
    // The stride is two more than the width, so a writer stepping by the width would start row 1
    // at index 29 instead of 31 and every later row would be off too.
    const int w = 29, h = 7, stride = 31;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(stride) * h);
    // The multiplier is odd, so different indices give different 32-bit values and a pixel read
    // from the wrong place is noticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
    // Fully transparent pixels keep their colour: nothing premultiplies.
    pixels[0] = 0x00FF7700u;
    // Black with the least alpha above zero, then opaque white. Through the RGB writer they must
    // come back as 0xFF000000 and 0xFFFFFFFF.
    pixels[1] = 0x01000000u;
    pixels[2] = 0xFFFFFFFFu;
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "WritePngArgb" : "WritePng");
        const std::string path = TempPath(alpha ? "roundtrip-argb" : "roundtrip-rgb");
        std::string error;
        // The conditional yields one function pointer, so both writers must keep the same
        // parameters and return type.
        ASSERT_TRUE((alpha ? WritePngArgb : WritePng)(path, pixels.data(), w, h, stride, &error)) << error;
        // The source is indexed by stride, the images read back by width. Pixel 0, 0x00FF7700, is
        // expected unchanged from the alpha writer and as 0xFFFF7700 from the RGB one.
        auto expected = [&](int x, int y) {
            const std::uint32_t p = pixels[y * stride + x];
            return alpha ? p : 0xFF000000u | (p & 0xFFFFFFu);
        };
        // Starting from zero makes a failed libpng read stop at the width check, before the empty
        // vector is indexed.
        int lw = 0, lh = 0;
        const std::vector<std::uint32_t> judged = ReadWithLibpng(path, lw, lh);
        ASSERT_EQ(lw, w);
        ASSERT_EQ(lh, h);
        TImage image;
        ASSERT_TRUE(ReadPngArgb(path, image, &error)) << error;
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(judged[y * w + x], expected(x, y)) << "libpng at " << x << "," << y;
                ASSERT_EQ(image.pixels[y * w + x], expected(x, y)) << x << "," << y;
            }
        // The same image object is read into again, so the reader has to replace the ARGB pixels
        // it still holds. The top byte must now be 0, whichever writer made the file.
        ASSERT_TRUE(ReadPng(path, image, &error)) << error;
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(image.pixels[y * w + x], pixels[y * stride + x] & 0xFFFFFFu) << x << "," << y;
        std::remove(path.c_str());
    }
}

// A picture like the program's frames, mostly black with thin lines, is compressed: well under its
// raw size, as libpng's own default would make it.
TEST(Png, FramesAreCompressed) {
    const int w = 320, h = 240;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(h / 2) * w + x] = 0xFF7700;
    // One white pixel a row at x = y. This stays inside the row because the height, 240, is less
    // than the width, 320.
    for (int y = 0; y < h; ++y) pixels[static_cast<size_t>(y) * w + y] = 0xFFFFFF;
    const std::string path = TempPath("compressed");
    ASSERT_TRUE(WritePng(path, pixels.data(), w, h, w));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    // The limit is a twentieth of the raw samples: 320 * 240 * 3 is 230400 bytes, so the file must
    // stay under 11520.
    EXPECT_LT(size, w * h * 3 / 20) << "bytes for " << w * h * 3 << " bytes of samples";
    std::remove(path.c_str());
}

TEST(Png, ReadsOtherPixelFormatsAsRgb) {
    // A 3 x 2 image written by libpng in each format; expected as 0x00RRGGBB.
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<png_byte> data; // one row after another
        // Empty for formats without a palette. Otherwise its length also decides the number of
        // entries announced to libpng.
        std::vector<png_byte> colormap;
        std::vector<std::uint32_t> expected;
    };
    const std::vector<std::uint32_t> rgb = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
    std::vector<png_byte> rgbBytes, rgbaBytes, grayBytes, gaBytes, linear;
    std::vector<std::uint32_t> grayExpected;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const png_byte r = rgb[i] >> 16, g = (rgb[i] >> 8) & 255, b = rgb[i] & 255;
        rgbBytes.insert(rgbBytes.end(), {r, g, b});
        // The alphas run from 0 to 200 while the expected colours stay as they are, so alpha must
        // be dropped and not blended: the first pixel is fully transparent and still reads as
        // 0x102030.
        rgbaBytes.insert(rgbaBytes.end(), {r, g, b, static_cast<png_byte>(40 * i)});
        const png_byte gray = static_cast<png_byte>(50 * i);
        grayBytes.push_back(gray);
        gaBytes.insert(gaBytes.end(), {gray, static_cast<png_byte>(255 - i)});
        // Multiplying copies the grey into all three channels: 50 is 0x32 and gives 0x323232.
        grayExpected.push_back(gray * 0x010101u);
        // Both bytes of a sample are equal, so the machine's byte order does not matter and
        // reducing 0xCCCC to eight bits gives 0xCC by either truncating or scaling. The expected
        // colours also mean that no gamma is applied to the linear samples.
        for (png_byte c : {r, g, b}) linear.insert(linear.end(), {c, c}); // 16-bit samples 0xCCCC
    }
    const std::vector<png_byte> twoColours = {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC};
    const Case cases[] = {
        {"rgba", PNG_FORMAT_RGBA, rgbaBytes, {}, rgb},
        {"gray", PNG_FORMAT_GRAY, grayBytes, {}, grayExpected},
        {"gray-alpha", PNG_FORMAT_GA, gaBytes, {}, grayExpected},
        {"rgb16", PNG_FORMAT_LINEAR_RGB, linear, {}, rgb},
        {"palette", PNG_FORMAT_RGB_COLORMAP, {0, 1, 1, 0, 1, 1}, twoColours,
         {0x112233, 0xAABBCC, 0xAABBCC, 0x112233, 0xAABBCC, 0xAABBCC}},
        {"palette-alpha", PNG_FORMAT_RGBA_COLORMAP, {1, 0, 0, 1, 0, 0}, {0x11, 0x22, 0x33, 0x80, 0xAA, 0xBB, 0xCC, 0xFF},
         {0xAABBCC, 0x112233, 0x112233, 0xAABBCC, 0x112233, 0x112233}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        png_image out{};
        out.version = PNG_IMAGE_VERSION;
        out.width = 3;
        out.height = 2;
        out.format = c.format;
        // Palette bytes divided by the channels of an entry: 6 / 3 and 8 / 4 both give 2, and
        // formats without a palette give 0.
        out.colormap_entries = static_cast<png_uint_32>(c.colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(c.format));
        const std::string path = TempPath(c.name);
        // The first 0 tells libpng not to convert to 8 bits, so the rgb16 case really makes a
        // 16-bit file. The second means rows without padding.
        ASSERT_TRUE(png_image_write_to_file(&out, path.c_str(), 0, c.data.data(), 0,
                                            c.colormap.empty() ? nullptr : c.colormap.data()))
            << out.message;
        TImage image;
        std::string error;
        ASSERT_TRUE(ReadPng(path, image, &error)) << error;
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, c.expected);
        std::remove(path.c_str());
    }
}

TEST(Png, MissingOrBadFilesFailWithAMessage) {
    const std::uint32_t pixels[64] = {};
    const std::string good = TempPath("good");
    ASSERT_TRUE(WritePng(good, pixels, 8, 8, 8));
    std::FILE* f = std::fopen(good.c_str(), "rb");
    std::vector<char> bytes(4096);
    // The buffer is cut to the bytes really read, so that half of it is half of the file for the
    // truncated case.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);

    // With empty content, opening for writing still creates the file, which gives the zero-length
    // case.
    auto writeFile = [](const std::string& path, const std::vector<char>& content) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!content.empty()) std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
    };
    std::vector<char> corrupt = bytes;
    // The PNG signature and the IHDR chunk take the first 33 bytes and stay intact, so the reader
    // gets past the header before it meets the damage. XOR with a nonzero value changes each byte
    // from there on.
    for (size_t i = 40; i < corrupt.size(); ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    struct Case {
        const char* name;
        std::vector<char> content;
        bool create;
    };
    const Case cases[] = {
        {"missing", {}, false},
        {"empty", {}, true},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, true},
        {"truncated", std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2), true},
        {"corrupt", corrupt, true},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath(std::string("bad-") + c.name);
        // Clears what an earlier run may have left; otherwise the missing case could find a file.
        std::remove(path.c_str());
        if (c.create) writeFile(path, c.content);
        TImage image;
        // A new string for each case, so a message from the case before cannot pass the check.
        std::string error;
        EXPECT_FALSE(ReadPng(path, image, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        std::remove(path.c_str());
    }

    std::string error;
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", pixels, 8, 8, 8, &error));
    EXPECT_FALSE(error.empty());
    std::remove(good.c_str());
}

TEST(PngAlpha, ReadsEveryFormatWithItsTransparency) {
    // A 2 x 1 image written by libpng in each format, expected as 0xAARRGGBB: opaque where the
    // format has no alpha.
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<png_byte> data;
        std::vector<png_byte> colormap;
        std::vector<std::uint32_t> expected;
    };
    // Colour must survive alpha 0: the first rgba pixel is expected as 0x00102030, not black. In
    // the palette case the indices 1, 0 pick the opaque entry first, then the transparent one.
    const Case cases[] = {
        {"rgb", PNG_FORMAT_RGB, {0x10, 0x20, 0x30, 0xFF, 0x77, 0x00}, {}, {0xFF102030u, 0xFFFF7700u}},
        {"rgba", PNG_FORMAT_RGBA, {0x10, 0x20, 0x30, 0x00, 0xFF, 0x77, 0x00, 0x80}, {}, {0x00102030u, 0x80FF7700u}},
        {"gray", PNG_FORMAT_GRAY, {0x00, 0x99}, {}, {0xFF000000u, 0xFF999999u}},
        {"gray-alpha", PNG_FORMAT_GA, {0x40, 0x00, 0x99, 0xC0}, {}, {0x00404040u, 0xC0999999u}},
        {"palette-alpha", PNG_FORMAT_RGBA_COLORMAP, {1, 0}, {0x11, 0x22, 0x33, 0x00, 0xAA, 0xBB, 0xCC, 0xFF},
         {0xFFAABBCCu, 0x00112233u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(std::string("alpha-") + c.name);
        png_image out{};
        out.version = PNG_IMAGE_VERSION;
        out.width = 2;
        out.height = 1;
        out.format = c.format;
        out.colormap_entries = static_cast<png_uint_32>(c.colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(c.format));
        ASSERT_TRUE(png_image_write_to_file(&out, path.c_str(), 0, c.data.data(), 0,
                                            c.colormap.empty() ? nullptr : c.colormap.data()))
            << out.message;
        TImage image;
        std::string error;
        ASSERT_TRUE(ReadPngArgb(path, image, &error)) << error;
        EXPECT_EQ(image.pixels, c.expected);
        std::remove(path.c_str());
    }
}

TEST(PngAlpha, FailuresSayWhy) {
    const std::uint32_t pixels[4] = {};
    std::string error;
    EXPECT_FALSE(WritePngArgb("/nonexistent-dir/x.png", pixels, 2, 2, 2, &error));
    // The message has to name the file, not merely be non-empty.
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
    TImage image;
    EXPECT_FALSE(ReadPngArgb("/nonexistent-dir/x.png", image, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

// Writes a 4 x 2 file through libpng's own row interface, which also makes the packed depths (1, 2
// and 4 bits a sample) and interlaced files that its simplified interface does not.
bool writeLowLevel(const std::string& path, int colourType, int depth, int interlace,
                   const std::vector<std::vector<png_byte>>& rows, const std::vector<png_color>& palette) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must come before the writing calls
    // below. The branch releases the libpng structures and the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // The width is fixed at 4, so each row must hold four samples at the given depth: one byte at
    // depths 1 and 2, two at 4, four at 8.
    png_set_IHDR(png, info, 4, static_cast<png_uint_32>(rows.size()), depth, colourType, interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette must be set before the header chunks are written. Grey files pass none, as PNG
    // does not allow one there.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    // Takes all the rows at once because an interlaced file needs several passes over them, which
    // this call makes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failure there counts as a failed
    // write.
    return std::fclose(file) == 0;
}

TEST(Png, ReadsPackedSamples) {
    // Four pixels a row, packed from the most significant bit: grey stretched to the full range,
    // palette indices looked up.
    const std::vector<png_color> palette = {{0x11, 0x22, 0x33}, {0xAA, 0xBB, 0xCC}, {0xFF, 0x77, 0x00}, {0, 0, 0}};
    struct Case {
        const char* name;
        int colourType, depth;
        std::vector<std::vector<png_byte>> rows;
        std::vector<std::uint32_t> expected;
    };
    // Traced for 0x1B, bits 00 01 10 11: as 2-bit grey the samples 0 to 3 are scaled by 0x55 to 0,
    // 0x55, 0xAA and 0xFF; as palette indices they pick the four entries in order. At depth 1 four
    // pixels fill only the upper half of the byte, so 0xA0 is white, black, white, black and the
    // rest is padding.
    const Case cases[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, {{0xA0}, {0x50}}, {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF}},
        {"grey2", PNG_COLOR_TYPE_GRAY, 2, {{0x1B}, {0xE4}},
         {0, 0x555555, 0xAAAAAA, 0xFFFFFF, 0xFFFFFF, 0xAAAAAA, 0x555555, 0}},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, {{0x0F, 0x7A}, {0xF0, 0x00}},
         {0, 0xFFFFFF, 0x777777, 0xAAAAAA, 0xFFFFFF, 0, 0, 0}},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, {{0x1B}, {0x24}},
         {0x112233, 0xAABBCC, 0xFF7700, 0, 0x112233, 0xFF7700, 0xAABBCC, 0x112233}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(c.name);
        ASSERT_TRUE(writeLowLevel(path, c.colourType, c.depth, PNG_INTERLACE_NONE, c.rows,
                                  c.colourType == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>()));
        TImage image;
        std::string error;
        ASSERT_TRUE(ReadPng(path, image, &error)) << error;
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, c.expected);
        std::remove(path.c_str());
    }
}

TEST(Png, ReadsInterlacedFiles) {
    // All twelve values differ, so a misplaced pixel shows. At 4 x 3 the second and third Adam7
    // passes, which start at column 4 and row 4, hold no pixels, and the reader must cope with
    // them.
    const std::vector<std::vector<png_byte>> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const std::string plain = TempPath("progressive"), interlaced = TempPath("interlaced");
    ASSERT_TRUE(writeLowLevel(plain, PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, rows, {}));
    ASSERT_TRUE(writeLowLevel(interlaced, PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_ADAM7, rows, {}));
    TImage a, b;
    std::string error;
    ASSERT_TRUE(ReadPng(plain, a, &error)) << error;
    ASSERT_TRUE(ReadPng(interlaced, b, &error)) << error;
    EXPECT_EQ(b.width, 4);
    EXPECT_EQ(b.height, 3);
    EXPECT_EQ(b.pixels, a.pixels);
    // Ties the plain file to a known value, since two equally wrong reads would still match: index
    // 5 is row 1, column 1, where the sample is 6.
    EXPECT_EQ(a.pixels[5], 6 * 0x010101u);
    std::remove(plain.c_str());
    std::remove(interlaced.c_str());
}

} // namespace
