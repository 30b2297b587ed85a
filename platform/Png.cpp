// PNG files through stb: stb_image reads them, stb_image_write writes them with its own deflate.
// The Linux builds link Debian's libstb; the Windows and browser builds compile the same headers in
// (StbCodec.c). Files are read and written here, so that a failure names its path and its cause.
#include "platform/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The result is constant so that a caller can report and leave in one statement; with a null error
// the message is simply dropped.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// The cause comes from errno, so a caller that cleans up before reporting must save errno first
// and put it back.
std::string SystemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// stb's write callback: context is the vector Encode handed over, and adding at its end keeps the
// file right however many pieces it arrives in.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// stb counts a picture's bytes, filter bytes included, in an int.
bool Fits(int width, int height, int channels) {
    // Each row costs its samples plus one filter byte. At 30000x20000, RGB gives 90001 * 20000 =
    // 1,800,020,000 and fits, while RGBA gives 120001 * 20000 = 2,400,020,000, above INT_MAX, and
    // is refused.
    return (static_cast<long long>(width) * channels + 1) * height <= INT_MAX;
}

// 8-bit RGB or RGBA samples of 0x00RRGGBB (0xAARRGGBB) pixels, handed to stb; empty when stb fails
// (it says nothing but that).
std::vector<std::uint8_t> Encode(const std::uint32_t* pixels, int width, int height, int stride, bool alpha) {
    const int channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * channels);
    std::uint8_t* o = samples.data();
    for (int y = 0; y < height; ++y) {
        // The stride counts pixels, not bytes, and may exceed the width; the surplus at a row's
        // end is skipped, so the samples lie tightly packed.
        const std::uint32_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, o += channels) {
            // Shifting fixes the order of the bytes whatever the machine's own is: 0x80336699
            // becomes 33 66 99, then 80 when alpha is kept.
            o[0] = static_cast<std::uint8_t>(p[x] >> 16);
            o[1] = static_cast<std::uint8_t>(p[x] >> 8);
            o[2] = static_cast<std::uint8_t>(p[x]);
            if (alpha) o[3] = static_cast<std::uint8_t>(p[x] >> 24);
        }
    }
    std::vector<std::uint8_t> file;
    // The last argument is the length of a packed row in bytes. Clearing on failure drops any
    // partial output, so that empty can stand for failure.
    if (!stbi_write_png_to_func(Append, &file, width, height, channels, samples.data(), width * channels)) file.clear();
    return file;
}

bool WriteImage(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride, bool alpha,
                std::string* error) {
    // Checked before anything is allocated or opened; a bad call leaves a file already at this
    // path as it was.
    if (!pixels || width <= 0 || height <= 0 || stride < width)
        return Fail(error, "cannot write " + path + ": no pixels");
    if (!Fits(width, height, alpha ? 4 : 3)) return Fail(error, "cannot write " + path + ": the picture is too large");
    std::vector<std::uint8_t> bytes;
    // Encoding is finished before the file is opened, because "wb" truncates: running out of
    // memory here must not cost the caller the old file.
    try {
        bytes = Encode(pixels, width, height, stride, alpha);
    } catch (const std::bad_alloc&) {
    }
    // Both a failed allocation and a failure inside stb end up here, as neither leaves any bytes.
    if (bytes.empty()) return Fail(error, "cannot write " + path + ": out of memory");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Fail(error, SystemError("cannot create", path));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int cause = ok ? 0 : errno;
    // Buffered bytes may reach the disk only at the close, so its result counts too. When the
    // write had already failed, that earlier cause is kept.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        // A half-written picture is not left behind. The removal may itself change errno, hence
        // the cause is put back before the message is built.
        std::remove(path.c_str());
        errno = cause;
        return Fail(error, SystemError("cannot write", path));
    }
    return true;
}

// The caller's image is replaced only on success; every failure returns with it untouched.
bool ReadImage(const std::string& path, TImage& image, bool alpha, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Fail(error, SystemError("cannot open", path));
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    std::size_t n;
    try {
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return Fail(error, "cannot read " + path + ": out of memory");
    }
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. errno is
    // saved because fclose may overwrite it.
    const bool failed = std::ferror(file) != 0;
    const int cause = errno;
    std::fclose(file);
    if (failed) {
        errno = cause;
        return Fail(error, SystemError("cannot read", path));
    }
    // stb would take other formats too; only PNG is asked for.
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, so that memcmp never reads past the end of a short or empty file.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return Fail(error, path + " is not a PNG file");
    // stb takes the length as an int, and the cast below would turn a larger one negative.
    if (bytes.size() > 0x7FFFFFFFu) return Fail(error, "cannot read " + path + ": the file is too large");
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for four channels whatever the file holds, which is why the loop below can
    // step by 4; a file without alpha gets 255. The buffer belongs to stb and must go back through
    // stbi_image_free on every path.
    stbi_uc* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!rgba) {
        const char* why = stbi_failure_reason();
        return Fail(error, "cannot read " + path + ": " + (why ? why : "stb cannot read it"));
    }
    TImage read;
    try {
        read.pixels.resize(static_cast<std::size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        stbi_image_free(rgba);
        return Fail(error, "cannot read " + path + ": out of memory");
    }
    const stbi_uc* p = rgba;
    for (std::uint32_t& out : read.pixels) {
        // Bytes 33 66 99 80 become 0x80336699 with alpha and 0x00336699 without.
        out = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2] | (alpha ? std::uint32_t(p[3]) << 24 : 0u);
        p += 4;
    }
    stbi_image_free(rgba);
    read.width = width;
    read.height = height;
    image = std::move(read);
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

// Applies the same conditions as WriteImage, but has no way to give a reason: bad arguments, too
// large a picture and lack of memory all come back as an empty vector.
std::vector<std::uint8_t> EncodePngArgb(const std::uint32_t* pixels, int width, int height, int stride) {
    if (!pixels || width <= 0 || height <= 0 || stride < width || !Fits(width, height, 4)) return {};
    try {
        return Encode(pixels, width, height, stride, true);
    } catch (const std::bad_alloc&) {
        return {};
    }
}
