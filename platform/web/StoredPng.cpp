// PNG files for the browser build, which has neither libpng nor zlib (emscripten's ports cannot be
// fetched): the image data goes in deflate's stored blocks, uncompressed, which every PNG reader
// takes. Its tools run under node: the replay tool's --png and the page's favicon. Reading is not
// needed there and is not built.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/Png.h"

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static std::uint32_t table[256];
    if (table[1] == 0)
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks, each of at most 65535 bytes, and the Adler-32 of the data.
std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    return z;
}

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// The file's bytes: 8 bits a sample, RGB or RGBA, the rows unfiltered in stored blocks.
std::vector<std::uint8_t> Encode(const std::uint32_t* pixels, int width, int height, int stride, bool alpha) {
    std::vector<std::uint8_t> file, raw;
    const int channels = alpha ? 4 : 3;
    // Each row: filter type 0 (none), then the pixels.
    raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * channels));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<std::uint8_t>(row[x] >> 16));
            raw.push_back(static_cast<std::uint8_t>(row[x] >> 8));
            raw.push_back(static_cast<std::uint8_t>(row[x]));
            if (alpha) raw.push_back(static_cast<std::uint8_t>(row[x] >> 24));
        }
    }
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.assign(signature, signature + 8);
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    // 8 bits a sample, RGB or RGBA, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(alpha ? 6 : 2), 0, 0, 0});
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", Stored(raw));
    Chunk(file, "IEND", {});
    return file;
}

bool WriteImage(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride, bool alpha,
                std::string* error) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return Fail(error, "cannot write " + path + ": no pixels");
    std::vector<std::uint8_t> file;
    try {
        file = Encode(pixels, width, height, stride, alpha);
    } catch (const std::bad_alloc&) {
        return Fail(error, "cannot write " + path + ": out of memory");
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    const int cause = errno;
    if (std::fclose(f) != 0 || !written) {
        const std::string why = std::strerror(written ? errno : cause);
        std::remove(path.c_str());
        return Fail(error, "cannot write " + path + ": " + why);
    }
    return true;
}

} // namespace

bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride,
              std::string* error) {
    return WriteImage(path, pixels, width, height, stride, false, error);
}

bool WritePngArgb(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride,
                  std::string* error) {
    return WriteImage(path, pixels, width, height, stride, true, error);
}

std::vector<std::uint8_t> EncodePngArgb(const std::uint32_t* pixels, int width, int height, int stride) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return {};
    return Encode(pixels, width, height, stride, true);
}
