// Drawing the room: the background, then each visible instance by its sprite or draw event.
#include "runtime/RoomDrawing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/Sprite.h"
#include "platform/Host.h"
#include "platform/Numbers.h"
#include "runtime/DrawCommands.h"
#include "runtime/FrameList.h"
#include "script/Interpreter.h"
#include "state/GameState.h"

namespace {

// The first tile position at or left of 0 for a scroll offset.
int TileStart(double offset, int tileSize) {
    int start = RoundToInt32(offset) % tileSize;
    return start > 0 ? start - tileSize : start;
}

// What the background paints, taken before the draw events run, which may change it for the
// next frame. A frame whose background covers every pixel depends on nothing painted before
// it: the same background and drawing paint the same pixels again.
struct Background {
    const TImageList* Tiles = nullptr;  // or none: plain colour
    int32_t Color = 0;
    int X0 = 0, Y0 = 0;
    bool Covers = false;
    bool operator==(const Background&) const = default;
};

Background BackgroundNow() {
    Background back;
    if (State.Room.BackKind == 1 && State.Room.BackTiles) {
        const TImageList& tiles = *State.Room.BackTiles;
        back.Tiles = &tiles;
        back.Covers = !tiles.Masked && tiles.Count() > 0 && tiles.Width > 0 && tiles.Height > 0;
        if (tiles.Width > 0 && tiles.Height > 0) {
            back.X0 = TileStart(State.Room.BackX, tiles.Width);
            back.Y0 = TileStart(State.Room.BackY, tiles.Height);
        }
    } else {
        back.Color = State.Room.BackColor;
        back.Covers = true;
    }
    return back;
}

void PaintBackground(Bitmap& room, const Background& back) {
    if (back.Tiles) {
        back.Tiles->DrawTiled(room, back.X0, back.Y0, 0);
        return;
    }
    WinColor brush = room.BrushColor;
    room.BrushColor = static_cast<WinColor>(back.Color);
    room.FillRect(0, 0, room.Width(), room.Height());
    room.BrushColor = brush;
}

// What painted the pixels the room showed last: a frame that paints as that one did, with
// nothing painted on the pixels since, would leave them as they are.
template <typename List>
class ShownFrame {
public:
    bool Same(const Background& back, const List& list, const Bitmap& room) const {
        return back.Covers && room.PixelsKey() == pixels_ && back == back_ && list == list_;
    }
    // list was painted over back. It is taken, unless its owner goes on adding to it.
    void Painted(const Background& back, List& list, bool listGoesOn) {
        back_ = back;
        if (listGoesOn)
            list_ = list;
        else
            std::swap(list, list_);
    }
    // After the room was presented, which may give it the very pixels shown.
    void Presented(const Bitmap& room) { pixels_ = room.PixelsKey(); }

private:
    Background back_;
    List list_;
    int64_t pixels_ = -1;  // none
};

// Every visible instance in list order, by its sprite or its draw code.
void DrawInstances() {
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!inst.Visible || inst.Destroyed) continue;
        CActionList& draw = inst.ObjectDef->DrawEvent();
        if (draw.Count() == 0) {
            DrawImage(inst, inst, -1, inst.X, inst.Y);
        } else {
            const CAction& code = draw.Get(1);
            RunCode(inst, inst, code.Arg1Tokens, code.Arg1);
        }
    }
}

// Any room: its draw events run with their drawing kept, which is painted over the background
// once they are done. A draw event that redraws the room starts the list again, as the
// background painted over all drawn before it.
class KeptFrame {
public:
    void Draw(const Background& back) {
        ops_.clear();
        {
            const KeptDrawing keep(ops_);
            DrawInstances();
        }
        Bitmap* room = State.Room.RoomBitmap.get();
        if (!room || shown_.Same(back, ops_, *room)) return;
        PaintBackground(*room, back);
        for (const DrawOp& op : ops_) PaintOp(*room, op);
        // A redraw inside a draw event is followed by more of the outer frame's list.
        shown_.Painted(back, ops_, KeepingDrawing());
    }
    void Presented(const Bitmap& room) { shown_.Presented(room); }

private:
    std::vector<DrawOp> ops_;
    ShownFrame<std::vector<DrawOp>> shown_;
};

// Where a position lands: most are whole numbers, which need no rounding.
int ToPixel(double v) {
    if (v >= -1e9 && v <= 1e9) {
        const int whole = static_cast<int>(v);
        if (whole == v) return whole;
    }
    return RoundToInt32(v);
}

// A room whose every visible instance shows its sprite is drawn a band of rows at a time:
// the band's background and then every sprite reaching into it, in list order, while the
// band is in the cache. Each pixel ends as drawing it all at once leaves it.
class BandedDrawing {
public:
    // False, drawing nothing, when some visible instance has draw code or the background is
    // drawn through a mask: those are drawn whole.
    bool Draw(Bitmap& room, const Background& back) {
        if (!CollectSprites(room) || !PrepareBackground(room, back)) return false;
        if (shown_.Same(back, byBand_, room)) return true;
        room.DiscardSharedPixels();
        // Taken once: the background rows fill the same buffer in place.
        const Bitmap::PixelRows pixels = room.WritablePixels();
        for (int band = 0; band < bands_; ++band) {
            const int top = band * bandRows_, bottom = std::min(top + bandRows_, room.Height());
            DrawBackgroundRows(room, top, bottom);
            for (const Sprite& s : byBand_[static_cast<size_t>(band)])
                s.Image->DrawRows(pixels, s.X, s.Y, s.Index, top, bottom);
        }
        // The next frame's collection clears what it is given.
        shown_.Painted(back, byBand_, false);
        return true;
    }
    void Presented(const Bitmap& room) { shown_.Presented(room); }

private:
    struct Sprite {
        const CImage* Image;
        int Index, X, Y;
        bool operator==(const Sprite&) const = default;
    };
    // What an object's instances draw, found for the first of them met in a frame: the
    // instances of one object ask the same.
    struct ObjectSprite {
        uint64_t Frame = 0;
        bool DrawCode = false;
        const CImage* Image = nullptr;  // none: they draw nothing
        int Count = 0, Height = 0;      // subimages, and their height when there is one
    };
    // About a quarter of a MiB of pixels a band: well inside a core's cache.
    static constexpr int kBandBytes = 256 * 1024;

    bool PrepareBackground(const Bitmap& room, const Background& back) {
        tiles_ = nullptr;
        colour_ = static_cast<WinColor>(back.Color);
        if (!back.Tiles) return true;
        if (!back.Covers) return false;
        tiles_ = &back.Tiles->Get(0);
        // Tile row r lands on room rows y0 + r, y0 + r + the tile's height, ...
        row0_ = (tiles_->Height() - back.Y0 % tiles_->Height()) % tiles_->Height();
        // One period of rows across the room's width, unless the tile is that already.
        if (back.X0 == 0 && tiles_->Width() == room.Width()) return true;
        if (band_.Width() != room.Width() || band_.Height() != tiles_->Height())
            band_ = Bitmap(room.Width(), tiles_->Height());
        band_.Tile(back.X0, 0, *tiles_);
        tiles_ = &band_;
        return true;
    }

    void DrawBackgroundRows(Bitmap& room, int top, int bottom) const {
        if (tiles_) {
            room.FillRowsFrom(*tiles_, row0_, top, bottom);
            return;
        }
        WinColor brush = room.BrushColor;
        room.BrushColor = colour_;
        room.FillRect(0, top, room.Width(), bottom);
        room.BrushColor = brush;
    }

    // The object's answer for this frame, or nullptr for an instance not drawn as its
    // object's others are (its object is not the one its number names).
    const ObjectSprite* Known(CInstance& inst) {
        if (!State.Loaded.TheObjects.Valid(inst.ObjectNumber) ||
            &State.Loaded.TheObjects.Get(inst.ObjectNumber) != inst.ObjectDef)
            return nullptr;
        ObjectSprite& known = objects_[static_cast<size_t>(inst.ObjectNumber)];
        if (known.Frame == frame_) return &known;
        int index = 0;
        known = {frame_, inst.ObjectDef->DrawEvent().Count() != 0,
                 SpriteToDraw(inst, inst, -1, 0, index), 0, 0};
        if (known.Image) {
            known.Count = known.Image->Count();
            known.Height = known.Image->Get(0).Height();
        }
        return &known;
    }

    // The sprites in list order, for each band the ones reaching into it.
    bool CollectSprites(const Bitmap& room) {
        const int height = room.Height();
        bandRows_ = std::max(8, kBandBytes / std::max(1, room.Width() * 4));
        bands_ = (height + bandRows_ - 1) / bandRows_;
        byBand_.resize(static_cast<size_t>(bands_));
        for (std::vector<Sprite>& band : byBand_) band.clear();
        ++frame_;
        objects_.resize(static_cast<size_t>(State.Loaded.TheObjects.Count()) + 1);
        const int32_t n = State.Room.TheInstances.Count;
        for (int32_t i = 1; i <= n; ++i) {
            CInstance& inst = State.Room.TheInstances.Get(i);
            if (!inst.Visible || inst.Destroyed) continue;
            const CImage* image = nullptr;
            int index = 0, imageHeight = 0;
            if (const ObjectSprite* known = Known(inst)) {
                if (known->DrawCode) return false;
                if (!known->Image) continue;
                // One subimage is the one any step count names.
                if (known->Count > 1) {
                    index = SubimageIndex(known->Count, inst.StepCount);
                    if (index < 0) continue;
                    imageHeight = known->Image->Get(index).Height();
                } else {
                    imageHeight = known->Height;
                }
                image = known->Image;
            } else {
                if (inst.ObjectDef->DrawEvent().Count() != 0) return false;
                image = SpriteToDraw(inst, inst, -1, inst.StepCount, index);
                if (!image) continue;
                imageHeight = image->Get(index).Height();
            }
            const int y = ToPixel(inst.Y);
            const int64_t last = int64_t{y} + imageHeight - 1;
            if (last < 0 || y >= height) continue;
            const int first = std::max(y, 0) / bandRows_;
            const int end = static_cast<int>(std::min<int64_t>(last, height - 1)) / bandRows_;
            const Sprite sprite{image, index, ToPixel(inst.X), y};
            for (int b = first; b <= end; ++b) byBand_[static_cast<size_t>(b)].push_back(sprite);
        }
        return true;
    }

    const Bitmap* tiles_ = nullptr;  // the rows the background copies, or none: plain colour
    WinColor colour_ = 0;
    int row0_ = 0;
    Bitmap band_;
    int bandRows_ = 1, bands_ = 0;
    std::vector<std::vector<Sprite>> byBand_;
    uint64_t frame_ = 0;
    std::vector<ObjectSprite> objects_;  // by object number
    ShownFrame<std::vector<std::vector<Sprite>>> shown_;
};

}  // namespace

void ShowCaption(const std::string& text) {
    State.Play.Caption = text;
    Services.Host->SetCaption(text);
}

void DrawRoom() {
    if (!State.Room.RoomBitmap) return;
    Bitmap& room = *State.Room.RoomBitmap;
    // Kept from frame to frame, so that drawing a warm room allocates nothing.
    static BandedDrawing banded;
    static KeptFrame kept;
    const Background back = BackgroundNow();
    // A redraw inside a draw event adds to the list being kept.
    const bool inBands = !KeepingDrawing() && banded.Draw(room, back);
    if (!inBands) kept.Draw(back);
    Bitmap& shown = *State.Room.RoomBitmap;
    Services.Host->PresentRoom(shown);
    if (inBands)
        banded.Presented(shown);
    else
        kept.Presented(shown);
    if (State.Play.Score != State.Play.LastScoreShown)
        ShowCaption(State.Loaded.TheRooms.Get(State.Room.CurrentRoom).Name + "   score: " +
                    std::to_string(State.Play.Score));
    State.Play.LastScoreShown = State.Play.Score;
}
