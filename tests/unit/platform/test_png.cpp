// PNG files: what each writer wrote reads back with the channels it keeps, other writers' formats
// read as RGB or with their transparency, and failures say why.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Png.h"

namespace {

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "qv-png-" + name + ".png"; }

// Rows padded past the width and every bit of every pixel set somewhere: the alpha writer keeps all
// four channels, the RGB writer ignores the top byte and its files read as opaque, and the RGB
// reader, which screenshots and golden frames use, drops the alpha of either.
TEST(Png, EachWriterReadsBackWithTheChannelsItKeeps) {
    const int w = 29, h = 7, stride = 31;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(stride) * h);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
    // Fully transparent pixels keep their colour: nothing premultiplies.
    pixels[0] = 0x00FF7700u;
    pixels[1] = 0x01000000u;
    pixels[2] = 0xFFFFFFFFu;
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "WritePngArgb" : "WritePng");
        const std::string path = TempPath(alpha ? "roundtrip-argb" : "roundtrip-rgb");
        std::string error;
        ASSERT_TRUE((alpha ? WritePngArgb : WritePng)(path, pixels.data(), w, h, stride, &error)) << error;
        TImage image;
        ASSERT_TRUE(ReadPngArgb(path, image, &error)) << error;
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = pixels[y * stride + x];
                ASSERT_EQ(image.pixels[y * w + x], alpha ? p : 0xFF000000u | (p & 0xFFFFFFu)) << x << "," << y;
            }
        ASSERT_TRUE(ReadPng(path, image, &error)) << error;
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(image.pixels[y * w + x], pixels[y * stride + x] & 0xFFFFFFu) << x << "," << y;
        std::remove(path.c_str());
    }
}

TEST(Png, ReadsOtherPixelFormatsAsRgb) {
    // A 3 x 2 image written by libpng in each format; expected as 0x00RRGGBB.
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<png_byte> data; // one row after another
        std::vector<png_byte> colormap;
        std::vector<std::uint32_t> expected;
    };
    const std::vector<std::uint32_t> rgb = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
    std::vector<png_byte> rgbBytes, rgbaBytes, grayBytes, gaBytes, linear;
    std::vector<std::uint32_t> grayExpected;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const png_byte r = rgb[i] >> 16, g = (rgb[i] >> 8) & 255, b = rgb[i] & 255;
        rgbBytes.insert(rgbBytes.end(), {r, g, b});
        rgbaBytes.insert(rgbaBytes.end(), {r, g, b, static_cast<png_byte>(40 * i)});
        const png_byte gray = static_cast<png_byte>(50 * i);
        grayBytes.push_back(gray);
        gaBytes.insert(gaBytes.end(), {gray, static_cast<png_byte>(255 - i)});
        grayExpected.push_back(gray * 0x010101u);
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
        out.colormap_entries = static_cast<png_uint_32>(c.colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(c.format));
        const std::string path = TempPath(c.name);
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
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);

    auto writeFile = [](const std::string& path, const std::vector<char>& content) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!content.empty()) std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
    };
    std::vector<char> corrupt = bytes;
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
        std::remove(path.c_str());
        if (c.create) writeFile(path, c.content);
        TImage image;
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
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
    TImage image;
    EXPECT_FALSE(ReadPngArgb("/nonexistent-dir/x.png", image, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

} // namespace
