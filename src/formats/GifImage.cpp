// A GIF reader that keeps every frame raw, with its place and size in the logical screen.
#include "formats/GifImage.h"

#include <gif_lib.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "platform/Files.h"

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// a * b / c to the nearest whole number, halves away from zero.
int MulDiv(long long a, long long b, long long c) {
    long long p = a * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

std::string GifReason(int error) {
    const char* text = GifErrorString(error);
    return text ? text : "giflib error " + std::to_string(error);
}

std::string GifReason(const GifFileType* gif) {
    return GifReason(gif->Error);
}

bool SkipExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

bool SkipImageData(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// Reads the pixel indices of the frame just described, rows in display order.
bool ReadIndices(GifFileType* gif, int width, int height, std::vector<GifPixelType>& indices) {
    indices.assign(static_cast<size_t>(width) * height, 0);
    auto row = [&](int y) { return indices.data() + static_cast<size_t>(y) * width; };
    if (gif->Image.Interlace) {
        static const int start[] = {0, 4, 2, 1};
        static const int step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass])
                if (DGifGetLine(gif, row(y), width) == GIF_ERROR) return false;
    } else {
        for (int y = 0; y < height; ++y)
            if (DGifGetLine(gif, row(y), width) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<GifImage> GifImage::Load(const std::string& path, std::string* why) {
    std::string reason;
    std::unique_ptr<GifImage> gif;
    if (!IsRegularFile(path)) {
        reason = "not a plain file";
    } else {
        int error = 0;
        GifFileType* opened = DGifOpenFileName(path.c_str(), &error);
        gif = Read(opened, error, reason);
    }
    if (why) *why = gif ? std::string() : reason;
    return gif;
}

namespace {

struct MemoryInput {
    const std::string* Bytes;
    size_t At;
};

// giflib's input function over a byte buffer: gives what is left of the n bytes asked for.
int ReadMemory(GifFileType* file, GifByteType* out, int n) {
    auto& in = *static_cast<MemoryInput*>(file->UserData);
    const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), in.Bytes->size() - in.At);
    std::copy_n(in.Bytes->data() + in.At, count, out);
    in.At += count;
    return static_cast<int>(count);
}

}  // namespace

std::unique_ptr<GifImage> GifImage::Decode(const std::string& bytes, std::string* why) {
    MemoryInput input{&bytes, 0};
    int error = 0;
    std::string reason;
    std::unique_ptr<GifImage> gif = Read(DGifOpen(&input, ReadMemory, &error), error, reason);
    if (why) *why = gif ? std::string() : reason;
    return gif;
}

std::unique_ptr<GifImage> GifImage::Read(GifFileType* opened, int error, std::string& why) {
    GifHandle gif(opened);
    if (!gif) {
        why = GifReason(error);
        return nullptr;
    }
    auto result = std::unique_ptr<GifImage>(new GifImage);
    result->screenWidth_ = gif->SWidth;
    result->screenHeight_ = gif->SHeight;
    if (gif->SWidth > Bitmap::MaxSide || gif->SHeight > Bitmap::MaxSide) {
        why = "the screen of " + std::to_string(gif->SWidth) + " x " +
              std::to_string(gif->SHeight) + " pixels is larger than a picture may be";
        return nullptr;
    }
    const long long screenPixels = static_cast<long long>(gif->SWidth) * gif->SHeight;
    // The first frame is drawn on a screen-sized picture even when the file has no frame.
    if (screenPixels > Bitmap::MaxPixels) {
        why = "the screen of " + std::to_string(gif->SWidth) + " x " +
              std::to_string(gif->SHeight) + " pixels holds more pixels than a picture may have";
        return nullptr;
    }
    long long budget = MaxPixels;

    // Viewers show the frames before a damaged or cut-off part: so does the player, and
    // only a file with nothing good in it is an error.
    auto damaged = [&](const std::string& what) {
        if (!result->frames_.empty()) return std::move(result);
        why = what;
        return std::unique_ptr<GifImage>();
    };
    std::vector<GifPixelType> indices;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return damaged(GifReason(gif.get()));
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!SkipExtension(gif.get())) return damaged(GifReason(gif.get()));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return damaged("an unknown record");
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return damaged(GifReason(gif.get()));
        const GifImageDesc& desc = gif->Image;
        if (desc.Width > Bitmap::MaxSide || desc.Height > Bitmap::MaxSide)
            return damaged("a frame of " + std::to_string(desc.Width) + " x " +
                           std::to_string(desc.Height) + " pixels is larger than a picture may be");
        // Every frame becomes a screen-sized picture besides its own, and each picture
        // costs its bookkeeping too, however small it is.
        budget -= screenPixels + static_cast<long long>(desc.Width) * desc.Height + FrameCost;
        if (budget < 0) {
            why = "its frames hold more pixels than a picture may have";
            return nullptr;
        }

        Frame frame;
        frame.Left = desc.Left;
        frame.Top = desc.Top;
        frame.Picture = Bitmap(desc.Width, desc.Height);
        if (desc.Width == 0 || desc.Height == 0) {
            if (!SkipImageData(gif.get())) return damaged(GifReason(gif.get()));
        } else {
            if (!ReadIndices(gif.get(), desc.Width, desc.Height, indices))
                return damaged(GifReason(gif.get()));
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            // An index the colour map lacks shows black.
            QRgb palette[256];
            for (int i = 0; i < 256; ++i) {
                palette[i] = qRgb(0, 0, 0);
                if (map && i < map->ColorCount)
                    palette[i] =
                        qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
            }
            QImage& image = frame.Picture.Image();
            if (image.isNull()) {
                why = "there is no memory for a frame";
                return nullptr;
            }
            for (int y = 0; y < desc.Height; ++y) {
                QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
                const GifPixelType* from = indices.data() + static_cast<size_t>(y) * desc.Width;
                for (int x = 0; x < desc.Width; ++x) to[x] = palette[from[x]];
            }
        }
        result->frames_.push_back(std::move(frame));
    }
    return result;
}

void GifImage::DrawFrame(Bitmap& canvas, int index, int x, int y, int width, int height) const {
    if (screenWidth_ <= 0 || screenHeight_ <= 0) return;
    const Frame& frame = frames_[index];
    const int left = x + MulDiv(frame.Left, width, screenWidth_);
    const int top = y + MulDiv(frame.Top, height, screenHeight_);
    const int w = MulDiv(frame.Picture.Width(), width, screenWidth_);
    const int h = MulDiv(frame.Picture.Height(), height, screenHeight_);
    if (w == frame.Picture.Width() && h == frame.Picture.Height())
        canvas.Draw(left, top, frame.Picture);
    else
        canvas.StretchDraw(left, top, left + w, top + h, frame.Picture);
}
