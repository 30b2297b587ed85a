#include "IcoFile.h"

#include "platform/Png.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A bitmap as the icon resource keeps it: its header with the height of colour and mask together,
// the colour rows bottom-up (blue, green, red, alpha), then the 1-bit mask rows, each padded to
// whole 32-bit words; the mask is set where the picture is wholly transparent.
std::vector<std::uint8_t> Bitmap(const TIcoPicture& p) {
    std::vector<std::uint8_t> out;
    const int n = p.size;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(n));
    Put32(out, static_cast<std::uint32_t>(2 * n));
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0); // BI_RGB, sizes and colours left to the reader
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) Put32(out, p.argb[static_cast<std::size_t>(y) * n + x]);
    const int maskRow = (n + 31) / 32 * 4;
    for (int y = n - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRow), 0);
        for (int x = 0; x < n; ++x)
            if ((p.argb[static_cast<std::size_t>(y) * n + x] >> 24) == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> IcoFile(const std::vector<TIcoPicture>& pictures) {
    std::vector<std::vector<std::uint8_t>> images;
    for (const TIcoPicture& p : pictures) {
        if (p.size < 1 || p.size > 256 || p.argb.size() != static_cast<std::size_t>(p.size) * p.size) return {};
        images.push_back(p.size == 256 ? EncodePngArgb(p.argb.data(), 256, 256, 256) : Bitmap(p));
        if (images.back().empty()) return {};
    }
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1); // an icon, not a cursor
    Put16(out, static_cast<unsigned>(pictures.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int n = pictures[i].size;
        out.push_back(static_cast<std::uint8_t>(n == 256 ? 0 : n)); // 0 stands for 256
        out.push_back(static_cast<std::uint8_t>(n == 256 ? 0 : n));
        out.push_back(0); // no palette
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, 32); // bits a pixel
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}
