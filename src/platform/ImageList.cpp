// A list of equally sized images, each drawn through the mask of its transparent colour.
#include "platform/ImageList.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

void TImageList::SetSize(int width, int height) {
    Width = width;
    Height = height;
    images_.clear();
}

void TImageList::Add(const Bitmap& bitmap, WinColor transparent) {
    Entry entry;
    entry.Picture = bitmap;
    entry.Transparent = transparent;
    if (bitmap.Width() != Width || bitmap.Height() != Height) {
        // What the list's size leaves uncovered stays transparent.
        entry.Picture = Bitmap(Width, Height);
        entry.Picture.BrushColor = transparent;
        entry.Picture.FillRect(0, 0, Width, Height);
        entry.Picture.Draw(0, 0, bitmap);
    }
    FindRuns(entry);
    images_.push_back(std::move(entry));
}

// The mask as runs of the pixels that differ from the transparent colour, compared as the
// words they are stored as.
void TImageList::FindRuns(Entry& entry) {
    const QImage& image = entry.Picture.Image();
    const QRgb transparent = qRgb(static_cast<int>(entry.Transparent & 0xFF),
                                  static_cast<int>((entry.Transparent >> 8) & 0xFF),
                                  static_cast<int>((entry.Transparent >> 16) & 0xFF));
    entry.Pixels = image.isNull() ? nullptr : reinterpret_cast<const uint32_t*>(image.constBits());
    entry.RowPixels = image.bytesPerLine() / static_cast<qsizetype>(sizeof(uint32_t));
    entry.PixelsWide = image.width();
    entry.PixelsHigh = image.height();
    entry.RowStart.assign(1, 0);
    entry.Chunks = (image.width() + 15) / 16;
    entry.Masks.assign(static_cast<size_t>(entry.Chunks) * static_cast<size_t>(image.height()), 0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint16_t* masks = entry.Masks.data() + static_cast<size_t>(y) * entry.Chunks;
        for (int x = 0; x < image.width();) {
            if (row[x] == transparent) {
                ++x;
                continue;
            }
            const int left = x;
            for (; x < image.width() && row[x] != transparent; ++x)
                masks[x / 16] = static_cast<uint16_t>(masks[x / 16] | 1u << (x % 16));
            entry.Runs.push_back(
                {left, x - left, y, static_cast<int32_t>(y * entry.RowPixels + left)});
        }
        entry.RowStart.push_back(static_cast<int32_t>(entry.Runs.size()));
    }
}

namespace {

template <int N>
void Block(const uint32_t* from, uint32_t* to) {
    std::memcpy(to, from, N * sizeof(uint32_t));
}

// Sprite runs are a few pixels long: copied inline in blocks, where a call to memmove per run
// would cost more than the pixels. The last block is laid flush with the run's end, writing
// some pixels twice with the same values.
[[gnu::always_inline]] inline void CopyRun(const uint32_t* from, uint32_t* to, int n) {
    if (n > 16) {
        for (int at = 0; at < n - 8; at += 8) Block<8>(from + at, to + at);
        Block<8>(from + n - 8, to + n - 8);
    } else if (n >= 8) {
        Block<8>(from, to);
        Block<8>(from + n - 8, to + n - 8);
    } else if (n >= 4) {
        Block<4>(from, to);
        Block<4>(from + n - 4, to + n - 4);
    } else if (n >= 2) {
        Block<2>(from, to);
        Block<2>(from + n - 2, to + n - 2);
    } else if (n == 1) {
        *to = *from;
    }
}

#if defined(__x86_64__)
// Each row's 16-pixel words through their masks: a masked load and store a word, however
// the opaque pixels lie in it. Masked-off pixels are neither read nor written.
[[gnu::target("avx512f")]] void StoreMaskedRows(const uint32_t* from, std::ptrdiff_t fromStride,
                                                uint32_t* to, std::ptrdiff_t toStride,
                                                const uint16_t* masks, int chunks, int rows) {
    for (int y = 0; y < rows; ++y)
        for (int c = 0; c < chunks; ++c) {
            const __mmask16 mask = masks[y * chunks + c];
            const __m512i pixels = _mm512_maskz_loadu_epi32(mask, from + (y * fromStride + 16 * c));
            _mm512_mask_storeu_epi32(to + (y * toStride + 16 * c), mask, pixels);
        }
}
#endif

}  // namespace

bool TImageList::CanStoreWide() {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx512f");
    return wide;
#else
    return false;
#endif
}

void TImageList::Draw(Bitmap& canvas, int x, int y, int index) const {
    if (!Masked) {
        canvas.Draw(x, y, images_[index].Picture);
        return;
    }
    DrawRows(canvas, x, y, index, 0, canvas.Height());
}

void TImageList::DrawRows(Bitmap& canvas, int x, int y, int index, int top, int bottom) const {
    DrawRows(canvas.WritablePixels(), x, y, index, top, bottom);
}

void TImageList::DrawRows(const Bitmap::PixelRows& canvas, int x, int y, int index, int top,
                          int bottom) const {
    const Entry& entry = images_[index];
    if (!canvas.Bits || !entry.Pixels) return;
    top = std::max(top, 0);
    bottom = std::min(bottom, canvas.Height);
    // Only the part that lands on those rows, in the picture's coordinates.
    const int width = entry.PixelsWide, height = entry.PixelsHigh;
    const int fromX = static_cast<int>(std::clamp<int64_t>(-int64_t{x}, 0, width));
    const int toX = static_cast<int>(std::clamp<int64_t>(int64_t{canvas.Width} - x, 0, width));
    const int fromY = static_cast<int>(std::clamp<int64_t>(int64_t{top} - y, 0, height));
    const int toY = static_cast<int>(std::clamp<int64_t>(int64_t{bottom} - y, 0, height));
    if (fromX >= toX || fromY >= toY) return;
    const std::ptrdiff_t stride = canvas.Stride;
    // The word the picture's top-left pixel lands on, perhaps outside the canvas: only the
    // clipped stores' own offsets, which are inside, make pointers.
    uint32_t* const bits = canvas.Bits;
    const std::ptrdiff_t origin = std::ptrdiff_t{y} * stride + x;
    // Locals, not members: the pixel stores could alias the entry's own words, which would
    // make the compiler reload them for every run.
    const Run* runs = entry.Runs.data();
    const int32_t* rowStart = entry.RowStart.data();
    const uint32_t* pixels = entry.Pixels;
    const std::ptrdiff_t rowPixels = entry.RowPixels;
    // A sprite wholly inside the canvas's width, as most are, needs no clipping.
#if defined(__x86_64__)
    if (Masked && fromX == 0 && toX == width && WideStores) {
        StoreMaskedRows(pixels + fromY * rowPixels, rowPixels, bits + (origin + fromY * stride),
                        stride, entry.Masks.data() + static_cast<size_t>(fromY) * entry.Chunks,
                        entry.Chunks, toY - fromY);
        return;
    }
#endif
    if (Masked && fromX == 0 && toX == width) {
        for (int32_t r = rowStart[fromY], end = rowStart[toY]; r < end; ++r) {
            const Run run = runs[r];
            CopyRun(pixels + run.From, bits + (origin + run.Row * stride + run.Left), run.Length);
        }
        return;
    }
    for (int sy = fromY; sy < toY; ++sy) {
        const QRgb* from = pixels + sy * rowPixels;
        const std::ptrdiff_t to = origin + sy * stride;
        if (!Masked) {
            std::copy(from + fromX, from + toX, bits + (to + fromX));
            continue;
        }
        for (int32_t r = rowStart[sy]; r < rowStart[sy + 1]; ++r) {
            const int left = std::max(runs[r].Left, fromX);
            const int right = std::min(runs[r].Left + runs[r].Length, toX);
            if (left < right) CopyRun(from + left, bits + (to + left), right - left);
        }
    }
}

void TImageList::DrawTiled(Bitmap& canvas, int x0, int y0, int index) const {
    if (!Masked) {
        canvas.Tile(x0, y0, images_[index].Picture);
        return;
    }
    if (Width <= 0 || Height <= 0) return;
    for (int x = x0; x < canvas.Width(); x += Width)
        for (int y = y0; y < canvas.Height(); y += Height) Draw(canvas, x, y, index);
}
