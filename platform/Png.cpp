#include "platform/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// libpng reports errors by longjmp. Everything that must survive one lives in a State owned by the
// caller; the functions that call setjmp hold only pointers that do not change after it.

namespace {

struct State {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    std::vector<png_byte> data;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    std::size_t rowBytes = 0;
    bool alpha = false; // 0xAARRGGBB in RGBA files rather than 0x00RRGGBB in RGB ones

    ~State() {
        if (file) std::fclose(file);
    }
};

void OnError(png_structp png, png_const_charp message) {
    static_cast<State*>(png_get_error_ptr(png))->message = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string SystemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Reads the header and asks libpng for 8-bit RGB rows (RGBA with alpha) whatever the file holds.
bool ReadHeader(State* s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_init_io(s->png, s->file);
    png_set_sig_bytes(s->png, 8);
    png_read_info(s->png, s->info);
    const int type = png_get_color_type(s->png, s->info);
    const int depth = png_get_bit_depth(s->png, s->info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s->png);
    if (depth == 16) png_set_strip_16(s->png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s->png);
    if (!s->alpha) {
        png_set_strip_alpha(s->png);
    } else if (png_get_valid(s->png, s->info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(s->png);
    } else if (!(type & PNG_COLOR_MASK_ALPHA)) {
        png_set_add_alpha(s->png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    s->width = png_get_image_width(s->png, s->info);
    s->height = png_get_image_height(s->png, s->info);
    s->rowBytes = png_get_rowbytes(s->png, s->info);
    if (png_get_channels(s->png, s->info) != (s->alpha ? 4 : 3) || png_get_bit_depth(s->png, s->info) != 8) {
        s->message = "unsupported PNG pixel format";
        return false;
    }
    return true;
}

bool ReadRows(State* s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_read_image(s->png, s->rows.data());
    png_read_end(s->png, nullptr);
    return true;
}

bool WriteRows(State* s, const std::uint32_t* pixels, int width, int height, int stride) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_init_io(s->png, s->file);
    png_set_IHDR(s->png, s->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 s->alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s->png, s->info);
    png_byte* row = s->data.data();
    const int channels = s->alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            png_byte* out = row + channels * x;
            out[0] = static_cast<png_byte>(p[x] >> 16);
            out[1] = static_cast<png_byte>(p[x] >> 8);
            out[2] = static_cast<png_byte>(p[x]);
            if (s->alpha) out[3] = static_cast<png_byte>(p[x] >> 24);
        }
        png_write_row(s->png, row);
    }
    png_write_end(s->png, nullptr);
    return true;
}

bool WriteImage(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride,
                bool alpha, std::string* error) {
    if (!pixels || width <= 0 || height <= 0 || stride < width)
        return Fail(error, "cannot write " + path + ": no pixels");
    State s;
    s.alpha = alpha;
    try {
        s.data.resize(static_cast<std::size_t>(width) * (alpha ? 4 : 3));
    } catch (const std::bad_alloc&) {
        return Fail(error, "cannot write " + path + ": out of memory");
    }
    s.file = std::fopen(path.c_str(), "wb");
    if (!s.file) return Fail(error, SystemError("cannot create", path));
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    bool ok = s.png && s.info && WriteRows(&s, pixels, width, height, stride);
    png_destroy_write_struct(&s.png, &s.info);
    if (std::fclose(s.file) != 0 && ok) {
        ok = false;
        s.message = std::strerror(errno);
    }
    s.file = nullptr;
    if (!ok) {
        std::remove(path.c_str());
        return Fail(error, "cannot write " + path + ": " + (s.message.empty() ? "libpng failed" : s.message));
    }
    return true;
}

bool ReadImage(const std::string& path, TImage& image, bool alpha, std::string* error) {
    State s;
    s.alpha = alpha;
    s.file = std::fopen(path.c_str(), "rb");
    if (!s.file) return Fail(error, SystemError("cannot open", path));
    png_byte signature[8];
    if (std::fread(signature, 1, 8, s.file) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return Fail(error, path + " is not a PNG file");
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    bool ok = s.png && s.info && ReadHeader(&s);
    if (ok) {
        try {
            s.data.resize(s.rowBytes * s.height);
            s.rows.resize(s.height);
        } catch (const std::bad_alloc&) {
            ok = false;
            s.message = "image too large";
        }
    }
    if (ok) {
        for (png_uint_32 y = 0; y < s.height; ++y) s.rows[y] = s.data.data() + y * s.rowBytes;
        ok = ReadRows(&s);
    }
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    if (!ok) return Fail(error, "cannot read " + path + ": " + (s.message.empty() ? "libpng failed" : s.message));

    image.width = static_cast<int>(s.width);
    image.height = static_cast<int>(s.height);
    image.pixels.assign(static_cast<std::size_t>(s.width) * s.height, 0u);
    for (png_uint_32 y = 0; y < s.height; ++y) {
        const png_byte* row = s.rows[y];
        std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * s.width;
        for (png_uint_32 x = 0; x < s.width; ++x) {
            const png_byte* p = row + (alpha ? 4 : 3) * x;
            out[x] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            if (alpha) out[x] |= std::uint32_t(p[3]) << 24;
        }
    }
    return true;
}

} // namespace

bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride,
              std::string* error) {
    return WriteImage(path, pixels, width, height, stride, false, error);
}

bool ReadPng(const std::string& path, TImage& image, std::string* error) { return ReadImage(path, image, false, error); }

bool WritePngArgb(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride,
                  std::string* error) {
    return WriteImage(path, pixels, width, height, stride, true, error);
}

bool ReadPngArgb(const std::string& path, TImage& image, std::string* error) { return ReadImage(path, image, true, error); }
