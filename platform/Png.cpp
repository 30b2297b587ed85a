#include "platform/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

// PNG on zlib alone, the same code on every platform (Windows has no libpng to link): the writer
// makes 8-bit RGB or RGBA files; the reader takes every colour type and bit depth that is not
// interlaced, and checks every chunk's CRC.

namespace {

const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string SystemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
    Put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    Put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// ---------------------------------------------------------------------------------------------
// Writing

bool Encode(const std::uint32_t* pixels, int width, int height, int stride, bool alpha, std::vector<std::uint8_t>& out,
            std::string& why) {
    const int channels = alpha ? 4 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    out.assign(kSignature, kSignature + 8);
    std::uint8_t header[13];
    const std::uint32_t w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = alpha ? Rgba : Rgb;
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filters, not interlaced
    PutChunk(out, "IHDR", header, sizeof header);

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        why = "zlib cannot start";
        return false;
    }
    // Each row goes out with filter type 0 (none): the frames are mostly one colour with thin lines,
    // which deflate packs as well as any filter would.
    std::vector<std::uint8_t> row(1 + rowBytes), packed(deflateBound(&z, static_cast<uLong>(row.size() * height)));
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    int status = Z_OK;
    for (int y = 0; y < height && status == Z_OK; ++y) {
        const std::uint32_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint8_t* o = row.data() + 1;
        for (int x = 0; x < width; ++x, o += channels) {
            o[0] = static_cast<std::uint8_t>(p[x] >> 16);
            o[1] = static_cast<std::uint8_t>(p[x] >> 8);
            o[2] = static_cast<std::uint8_t>(p[x]);
            if (alpha) o[3] = static_cast<std::uint8_t>(p[x] >> 24);
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        status = deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
    }
    const std::size_t size = packed.size() - z.avail_out;
    deflateEnd(&z);
    if (status != Z_STREAM_END) {
        why = "zlib failed";
        return false;
    }
    for (std::size_t at = 0; at < size; at += 1 << 16)
        PutChunk(out, "IDAT", packed.data() + at, std::min<std::size_t>(size - at, 1 << 16));
    PutChunk(out, "IEND", nullptr, 0);
    return true;
}

bool WriteImage(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride, bool alpha,
                std::string* error) {
    if (!pixels || width <= 0 || height <= 0 || stride < width)
        return Fail(error, "cannot write " + path + ": no pixels");
    std::vector<std::uint8_t> bytes;
    std::string why;
    try {
        if (!Encode(pixels, width, height, stride, alpha, bytes, why)) return Fail(error, "cannot write " + path + ": " + why);
    } catch (const std::bad_alloc&) {
        return Fail(error, "cannot write " + path + ": out of memory");
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Fail(error, SystemError("cannot create", path));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int cause = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        std::remove(path.c_str());
        errno = cause;
        return Fail(error, SystemError("cannot write", path));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

struct Header {
    std::uint32_t width = 0, height = 0;
    int depth = 0, type = 0;
    int channels = 0;
};

bool ValidDepth(int type, int depth) {
    switch (type) {
    case Grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case Palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case Rgb:
    case GreyAlpha:
    case Rgba: return depth == 8 || depth == 16;
    default: return false;
    }
}

// The reversal of a row's filter, in place; `previous` is the row above, already restored (zeros
// for the first row).
bool Unfilter(int filter, std::uint8_t* row, const std::uint8_t* previous, std::size_t size, std::size_t bpp) {
    switch (filter) {
    case 0: return true;
    case 1:
        for (std::size_t i = bpp; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (std::size_t i = 0; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned left = i >= bpp ? row[i - bpp] : 0;
            row[i] = static_cast<std::uint8_t>(row[i] + ((left + previous[i]) >> 1));
        }
        return true;
    case 4:
        for (std::size_t i = 0; i < size; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
            const int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
            const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            row[i] = static_cast<std::uint8_t>(row[i] + predictor);
        }
        return true;
    default: return false;
    }
}

class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, bool alpha) : bytes_(bytes), alpha_(alpha) {}

    // Fills image, or returns false with why_ set.
    bool Read(TImage& image) {
        if (bytes_.size() < 8 || std::memcmp(bytes_.data(), kSignature, 8) != 0) {
            notPng_ = true;
            return false;
        }
        std::size_t at = 8;
        bool ended = false;
        std::vector<std::uint8_t> compressed;
        while (!ended) {
            if (bytes_.size() - at < 12) return Why("the file is cut short");
            const std::uint32_t length = Get32(&bytes_[at]);
            if (length > 0x7FFFFFFFu || bytes_.size() - at - 12 < length) return Why("the file is cut short");
            const std::uint8_t* type = &bytes_[at + 4];
            const std::uint8_t* data = type + 4;
            const std::string name(reinterpret_cast<const char*>(type), 4);
            if (crc32(0, type, length + 4) != Get32(data + length)) return Why("chunk " + Printable(name) + " is damaged");
            at += 12 + length;
            if (name != "IHDR" && header_.width == 0) return Why("no header");
            if (name == "IHDR") {
                if (!ReadHeader(data, length)) return false;
            } else if (name == "PLTE") {
                if (length % 3 != 0 || length / 3 > 256) return Why("a bad palette");
                palette_.assign(length / 3, 0xFF000000u);
                for (std::uint32_t i = 0; i < length / 3; ++i)
                    palette_[i] |= (std::uint32_t(data[3 * i]) << 16) | (std::uint32_t(data[3 * i + 1]) << 8) | data[3 * i + 2];
            } else if (name == "tRNS") {
                transparency_.assign(data, data + length);
            } else if (name == "IDAT") {
                compressed.insert(compressed.end(), data, data + length);
            } else if (name == "IEND") {
                ended = true;
            } else if (!(type[0] & 0x20)) {
                return Why("unknown critical chunk " + Printable(name));
            }
        }
        if (header_.type == Palette && palette_.empty()) return Why("no palette");
        std::vector<std::uint8_t> raw;
        if (!Inflate(compressed, raw)) return false;
        return Convert(raw, image);
    }

    bool notPng_ = false;
    std::string why_;

private:
    bool Why(const std::string& why) {
        why_ = why;
        return false;
    }

    static std::string Printable(const std::string& name) {
        std::string s;
        for (char c : name) s += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
        return s;
    }

    bool ReadHeader(const std::uint8_t* data, std::uint32_t length) {
        if (length != 13) return Why("a bad header");
        header_.width = Get32(data);
        header_.height = Get32(data + 4);
        header_.depth = data[8];
        header_.type = data[9];
        if (header_.width == 0 || header_.height == 0 || header_.width > 0x7FFFFFFFu || header_.height > 0x7FFFFFFFu)
            return Why("a bad size");
        if (!ValidDepth(header_.type, header_.depth)) return Why("an unknown pixel format");
        if (data[10] != 0 || data[11] != 0) return Why("an unknown compression or filter method");
        if (data[12] != 0) return Why("interlaced files are not read");
        header_.channels = header_.type == Rgb ? 3 : header_.type == GreyAlpha ? 2 : header_.type == Rgba ? 4 : 1;
        // Refused before anything is allocated for it: a header may claim any size.
        if (static_cast<unsigned long long>(header_.width) * header_.height > (1ull << 28)) return Why("image too large");
        return true;
    }

    std::size_t RowBytes() const {
        return (static_cast<std::size_t>(header_.width) * header_.channels * header_.depth + 7) / 8;
    }

    bool Inflate(const std::vector<std::uint8_t>& compressed, std::vector<std::uint8_t>& raw) {
        raw.resize((RowBytes() + 1) * header_.height);
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return Why("zlib cannot start");
        z.next_in = const_cast<Bytef*>(compressed.data());
        z.avail_in = static_cast<uInt>(compressed.size());
        z.next_out = raw.data();
        z.avail_out = static_cast<uInt>(raw.size());
        const int status = inflate(&z, Z_FINISH);
        const bool full = z.avail_out == 0;
        inflateEnd(&z);
        // As libpng does, data beyond the last row is no reason to refuse the picture.
        if (status == Z_DATA_ERROR) return Why("the pixel data is damaged");
        if (!full) return Why(status == Z_STREAM_END ? "too few pixels" : "the pixel data is cut short");
        return true;
    }

    // One sample of pixel x of a restored row, scaled to 8 bits (16-bit samples keep their high
    // byte; 1, 2 and 4-bit grey is stretched to the full range).
    unsigned Sample(const std::uint8_t* row, std::uint32_t x, int channel, bool scale = true) const {
        const int depth = header_.depth;
        if (depth == 16) return row[(static_cast<std::size_t>(x) * header_.channels + channel) * 2];
        if (depth == 8) return row[static_cast<std::size_t>(x) * header_.channels + channel];
        const std::size_t bit = static_cast<std::size_t>(x) * depth;
        const unsigned v = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        return scale ? v * (255u / ((1u << depth) - 1)) : v;
    }

    // Sample at the file's own depth, for comparing with the one transparent colour of tRNS.
    unsigned Raw(const std::uint8_t* row, std::uint32_t x, int channel) const {
        if (header_.depth == 16) {
            const std::uint8_t* p = row + (static_cast<std::size_t>(x) * header_.channels + channel) * 2;
            return (unsigned(p[0]) << 8) | p[1];
        }
        return Sample(row, x, channel, false);
    }

    unsigned Key(int i) const {
        return 2u * i + 1 < transparency_.size() ? (unsigned(transparency_[2 * i]) << 8) | transparency_[2 * i + 1] : ~0u;
    }

    bool Convert(std::vector<std::uint8_t>& raw, TImage& image) {
        const std::size_t rowBytes = RowBytes();
        const std::size_t bpp = std::max<std::size_t>(1, static_cast<std::size_t>(header_.channels) * header_.depth / 8);
        std::vector<std::uint8_t> zeros(rowBytes, 0);
        image.width = static_cast<int>(header_.width);
        image.height = static_cast<int>(header_.height);
        image.pixels.assign(static_cast<std::size_t>(header_.width) * header_.height, 0u);
        const std::uint8_t* previous = zeros.data();
        for (std::uint32_t y = 0; y < header_.height; ++y) {
            std::uint8_t* line = raw.data() + y * (rowBytes + 1);
            std::uint8_t* row = line + 1;
            if (!Unfilter(line[0], row, previous, rowBytes, bpp)) return Why("an unknown row filter");
            previous = row;
            std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * header_.width;
            for (std::uint32_t x = 0; x < header_.width; ++x) {
                std::uint32_t argb;
                switch (header_.type) {
                case Grey: {
                    const unsigned g = Sample(row, x, 0);
                    argb = (Raw(row, x, 0) == Key(0) ? 0u : 0xFF000000u) | g * 0x010101u;
                    break;
                }
                case GreyAlpha: argb = (Sample(row, x, 1) << 24) | Sample(row, x, 0) * 0x010101u; break;
                case Rgb: {
                    const bool clear = Raw(row, x, 0) == Key(0) && Raw(row, x, 1) == Key(1) && Raw(row, x, 2) == Key(2);
                    argb = (clear ? 0u : 0xFF000000u) | (Sample(row, x, 0) << 16) | (Sample(row, x, 1) << 8) | Sample(row, x, 2);
                    break;
                }
                case Rgba:
                    argb = (Sample(row, x, 3) << 24) | (Sample(row, x, 0) << 16) | (Sample(row, x, 1) << 8) | Sample(row, x, 2);
                    break;
                default: { // Palette
                    const unsigned i = Sample(row, x, 0, false);
                    if (i >= palette_.size()) return Why("a pixel outside the palette");
                    argb = palette_[i];
                    if (i < transparency_.size()) argb = (argb & 0xFFFFFFu) | (std::uint32_t(transparency_[i]) << 24);
                    break;
                }
                }
                out[x] = alpha_ ? argb : argb & 0xFFFFFFu;
            }
        }
        return true;
    }

    const std::vector<std::uint8_t>& bytes_;
    bool alpha_;
    Header header_;
    std::vector<std::uint32_t> palette_;
    std::vector<std::uint8_t> transparency_;
};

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
    const bool failed = std::ferror(file) != 0;
    const int cause = errno;
    std::fclose(file);
    if (failed) {
        errno = cause;
        return Fail(error, SystemError("cannot read", path));
    }
    Reader reader(bytes, alpha);
    TImage read;
    bool ok;
    try {
        ok = reader.Read(read);
    } catch (const std::bad_alloc&) {
        return Fail(error, "cannot read " + path + ": out of memory");
    }
    if (reader.notPng_) return Fail(error, path + " is not a PNG file");
    if (!ok) return Fail(error, "cannot read " + path + ": " + reader.why_);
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

std::vector<std::uint8_t> EncodePngArgb(const std::uint32_t* pixels, int width, int height, int stride) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!pixels || width <= 0 || height <= 0 || stride < width || !Encode(pixels, width, height, stride, true, bytes, why))
        bytes.clear();
    return bytes;
}
