// The run thread: pacing, the game and room lifecycle, the step phases and room drawing.
#include "runtime/RunUnit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/Numbers.h"
#include "platform/TextFile.h"
#include "runtime/EventUnit.h"
#include "script/CommandUnit.h"
#include "script/DrawCommands.h"
#include "script/InterpretUnit.h"
#include "shell/GlobalUnit.h"
#include "shell/IOUnit.h"

std::unique_ptr<CRunThread> TheRunThread;
int32_t CRunThread::LastScoreShown = 0;
std::unique_ptr<TImageList> CRunThread::BackTiles;
int32_t CRunThread::LastJoyDirection = 5;

namespace {

void HandOff(const std::function<void()>& operation) {
    Services.Host->Synchronize(operation);
}

}  // namespace

CRunThread::CRunThread() : thread_([this] { Execute(); }) {}

CRunThread::~CRunThread() {
    Terminate();
    Resume();
    Join();
}

void CRunThread::Terminate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void CRunThread::Suspend() {
    suspended_ = true;
}

void CRunThread::Resume() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
    }
    wake_.notify_all();
}

void CRunThread::WaitUntilFinished(const std::function<void()>& pump) {
    while (!finished_) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Join();
}

void CRunThread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void CRunThread::WaitWhileSuspended() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return !suspended_ || terminated_; });
}

void CRunThread::SleepUntilTerminated() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!terminated_) wake_.wait_for(lock, std::chrono::milliseconds(100));
}

void CRunThread::Execute() {
    HandOff(GameStart);
    uint32_t due = Services.Clock->TickCount();
    do {
        uint32_t now = Services.Clock->TickCount();
        // No steps per second means no pause at all (and no division by zero).
        int32_t speed = GameSpeed;
        int64_t period = speed > 0 ? 1000 / speed : 0;
        int64_t wait = period - static_cast<int32_t>(now - due);
        if (wait > 0) {
            Services.Clock->Sleep(static_cast<int32_t>(wait));
            due += static_cast<uint32_t>(period);
        } else {
            due = now;
        }
        WaitWhileSuspended();
        HandOff([] {
            if (BeforeStep) BeforeStep();
            DoStep();
            if (AfterStep) AfterStep();
        });
        if (NextRoom == -1) {
            HandOff([] { Services.Host->Stop(); });
            SleepUntilTerminated();
            break;
        }
        if (NextRoom > 0) HandOff(RoomChange);
    } while (!terminated_);
    HandOff(GameEnd);
    Services.Host->ArmKillTimer();
    finished_ = true;
}

void CRunThread::GameStart() {
    Score = 0;
    LastScoreShown = 0;
    TheGlobals = std::make_unique<CVariableList>();
    if (SeedFromClock)
        Random.seed(
            static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // A malformed iodata leaves the values read so far; the player may go on or abort.
    try {
        ReadStoredValues();
    } catch (const std::runtime_error& e) {
        ReportError(e.what(), false);
    }
    RoomStart(1);
}

namespace {

// The background tile of an image room, or nullptr when there is none to draw: an
// undecodable picture, an unknown mode, or a tile without pixels (which tiling could not
// step through).
std::unique_ptr<TImageList> PrepareBackTile(const CRoom& room, int roomWidth_px,
                                            int roomHeight_px) {
    if (BackMode < 0 || BackMode > 2) return nullptr;
    std::unique_ptr<Bitmap> picture = Bitmap::LoadPicture(room.BackFile);
    if (!picture) return nullptr;
    Bitmap tile;
    if (BackMode == 1) {
        tile = Bitmap(roomWidth_px, roomHeight_px);
        tile.StretchDraw(0, 0, roomWidth_px, roomHeight_px, *picture);
    } else {
        tile = Bitmap(picture->Width(), picture->Height());
        tile.Draw(0, 0, *picture);
    }
    if (tile.Width() <= 0 || tile.Height() <= 0) return nullptr;
    auto tiles = std::make_unique<TImageList>();
    tiles->Masked = false;
    tiles->SetSize(tile.Width(), tile.Height());
    tiles->Add(tile, 0);
    return tiles;
}

// A pixel length of the room from cells; beyond the int range it saturates rather than
// overflow (no such room could be drawn anyway).
int PixelLength(int32_t cells, int32_t cellSize) {
    int64_t length = static_cast<int64_t>(cells) * cellSize;
    if (length > INT32_MAX) return INT32_MAX;
    if (length < INT32_MIN) return INT32_MIN;
    return static_cast<int>(length);
}

}  // namespace

void CRunThread::RoomStart(int32_t n) {
    // Rooms are checked at load and room requests by go-to-room; this keeps any other
    // caller from indexing past the list: the game simply ends.
    if (n < 1 || n > TheRooms.Count()) {
        NextRoom = -1;
        return;
    }
    const CRoom& room = TheRooms.Get(n);
    Services.Host->SetCaption(room.Name);
    LastScoreShown = 0;
    KeyPressed = 0;
    MouseButton = 0;
    NextRoom = 0;
    CurrentRoom = n;
    CellSize = room.CellSize;
    RoomWidth = room.Width;
    RoomHeight = room.Height;
    GameSpeed = room.Speed;
    BackColor = room.BackColor;
    BackKind = room.BackKind;
    BackMode = room.BackMode;
    if (room.BackMode == 2) {
        BackHSpeed = room.BackHSpeed;
        BackVSpeed = room.BackVSpeed;
    } else {
        BackHSpeed = 0;
        BackVSpeed = 0;
    }
    BackX = 0;
    BackY = 0;
    int width_px = PixelLength(RoomWidth, CellSize);
    int height_px = PixelLength(RoomHeight, CellSize);
    BackTiles.reset();
    if (BackKind == 1) {
        BackTiles = PrepareBackTile(room, width_px, height_px);
        if (BackTiles) {
            BackTileWidth = BackTiles->Width;
            BackTileHeight = BackTiles->Height;
        } else {
            BackKind = 0;
        }
    }
    RoomBitmap = std::make_unique<Bitmap>(width_px, height_px);
    Services.Host->SetClientSize(RoomBitmap->Width(), RoomBitmap->Height());

    size_t placements = std::min({static_cast<size_t>(std::max(room.InstanceCount, 0)),
                                  room.CellX.size(), room.CellY.size(), room.ObjectNumber.size()});
    for (size_t i = 0; i < placements; ++i) {
        if (!TheObjects.Valid(room.ObjectNumber[i])) continue;
        TheInstances.Add(room.ObjectNumber[i], static_cast<double>(room.CellX[i]) * CellSize,
                         static_cast<double>(room.CellY[i]) * CellSize);
    }
    int32_t count = TheInstances.Count;
    for (int32_t j = 1; j <= count; ++j) {
        CInstance& inst = TheInstances.Get(j);
        RunActionList(inst, inst, inst.ObjectDef->CreateEvent());
    }
    DrawRoom();
}

void CRunThread::RoomEnd() {
    TheInstances.Clear();
    BackTiles.reset();
    RoomBitmap.reset();
}

void CRunThread::RoomChange() {
    RoomEnd();
    RoomStart(NextRoom);
}

void CRunThread::GameEnd() {
    RoomEnd();
    // The game is over and no dialog can be shown any more: say it where it can be seen.
    try {
        WriteStoredValues();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "kessary: %s\n", e.what());
    }
    TheGlobals.reset();
    TheSounds.StopAll();
}

namespace {

bool Live(const CInstance& inst) {
    return inst.Active && !inst.Destroyed;
}

void AlarmPhase() {
    int32_t n = TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (!Live(inst)) continue;
        if (inst.Alarm >= 0) --inst.Alarm;
        if (inst.Alarm == 0) RunActionList(inst, inst, inst.ObjectDef->AlarmEvent());
    }
}

// Joystick directions arrive as keypad keys, buttons as the letters A to D.
void PollJoystick() {
    if (!Services.Joystick) return;
    uint32_t x = 0, y = 0, buttons = 0;
    if (!Services.Joystick->GetPos(x, y, buttons)) return;
    int32_t row = y < 20000 ? 6 : (y > 44000 ? 0 : 3);
    int32_t column = x < 20000 ? 1 : (x > 44000 ? 3 : 2);
    int32_t d = row + column;
    if (d != 5) {
        KeyPressed = 96 + d;
        LastKeyPressed = KeyPressed;
    } else if (CRunThread::LastJoyDirection != 5) {
        KeyPressed = 0;
    }
    CRunThread::LastJoyDirection = d;
    for (int32_t b = 1; b <= 4; ++b) {
        if (buttons & (1u << (b - 1))) {
            KeyPressed = 64 + b;
            LastKeyPressed = KeyPressed;
        }
    }
}

void KeyboardPhase() {
    PollJoystick();
    int32_t k = LastKeyPressed;
    if (k < 1 || k > 127) return;
    int32_t n = TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (!Live(inst)) continue;
        CActionList& list = inst.ObjectDef->KeyEvent(k);
        if (list.Count() == 0) continue;
        RunActionList(inst, inst, list);
        LastKeyPressed = 0;
    }
}

void MousePhase() {
    if (MouseButton == 0) return;
    int32_t n = TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (Live(inst) && inst.ContainsPoint(MouseX, MouseY))
            RunActionList(inst, inst, inst.ObjectDef->MouseEvent());
    }
}

void StepPhase() {
    int32_t n = TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (Live(inst)) RunActionList(inst, inst, inst.ObjectDef->StepEvent());
    }
}

void MovePhase() {
    int32_t n = TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (!Live(inst)) continue;
        inst.PrevX = inst.X;
        inst.PrevY = inst.Y;
        inst.X = inst.X + inst.HDir * inst.HSpeed;
        inst.Y = inst.Y + inst.VDir * inst.VSpeed;
    }
}

struct SolidCollision {
    CActionList* List;
    CInstance* Self;
    CInstance* Other;
};

// The event list b has for touching the solid instance i, or nullptr when it has none.
CActionList* SolidCollisionEvent(CInstance& b, CInstance& i) {
    CActionList& byObject = b.ObjectDef->ObjectCollisionEvent(i.ObjectNumber);
    if (byObject.Count() > 0) return &byObject;
    CActionList& general = b.ObjectDef->CollisionEvent();
    if (general.Count() > 0) return &general;
    return nullptr;
}

// Colliding instances go back to where they were before this step's move, run their event
// and move again; the last of the 16 passes only puts them back. No event runs while a pass
// looks for collisions, so the solids it may find are gathered once per pass, in list order
// (destroyed ones overlap nothing and are left out).
void SolidCollisionPhase() {
    std::vector<SolidCollision> found;
    found.reserve(1000);
    std::vector<CInstance*> solids;
    int32_t passes = 16;
    do {
        found.clear();
        solids.clear();
        int32_t n = TheInstances.Count;
        for (int32_t ii = 1; ii <= n; ++ii) {
            CInstance& i = TheInstances.Get(ii);
            if (i.Solid && !i.Destroyed) solids.push_back(&i);
        }
        for (int32_t bi = 1; bi <= n; ++bi) {
            CInstance& b = TheInstances.Get(bi);
            if (!Live(b)) continue;
            if (b.ObjectDef->CollisionEvent().Count() == 0 &&
                !b.ObjectDef->HasObjectCollisionEvents())
                continue;
            for (CInstance* solid : solids) {
                CInstance& i = *solid;
                if (!b.Overlaps(i)) continue;
                if (CActionList* list = SolidCollisionEvent(b, i)) {
                    found.push_back({list, &b, &i});
                    break;
                }
            }
        }
        for (const SolidCollision& c : found) {
            CInstance& b = *c.Self;
            b.X = b.PrevX;
            b.Y = b.PrevY;
            if (passes > 1) {
                RunActionList(b, *c.Other, *c.List);
                b.X = b.X + b.HSpeed * b.HDir;
                b.Y = b.Y + b.VSpeed * b.VDir;
            }
        }
        --passes;
    } while (passes > 0 && !found.empty());
}

// The box test first: it is the cheap one, and asking for a list changes nothing.
bool Meets(const CInstance& a, const CInstance& j) {
    return !j.Solid && a.Overlaps(j);
}

// Runs a's event for meeting j, if it has one; true when that may have changed the instances.
bool RunMeeting(CInstance& a, CInstance& j) {
    CActionList& list = a.ObjectDef->ObjectCollisionEvent(j.ObjectNumber);
    if (list.Count() == 0) return false;
    RunActionList(a, j, list);
    return !LeavesInstancesAlone(list);
}

// A uniform grid over the boxes of the instances that can be met (not solid, not destroyed,
// with a box), as they were when it was built: each cell lists the boxes reaching into it.
// Boxes that are not finite, or cover too many cells, are kept apart as meeting anywhere.
// Cell arithmetic is monotonic and clamped to the grid, so two boxes that overlap always
// share a cell, wherever they are.
class MeetingGrid {
public:
    void Build(int32_t count);
    // The numbers of the instances a may overlap, ascending, into found; false when a's box
    // is not worth a lookup and every instance must be tried.
    bool Candidates(const CInstance& a, std::vector<int32_t>& found) const;

private:
    struct Box {
        double Left, Right, Top, Bottom;
    };
    struct Span {
        int32_t Column0, Column1, Row0, Row1;
        int64_t Cells() const { return int64_t{Column1 - Column0 + 1} * (Row1 - Row0 + 1); }
    };
    struct Entry {
        int32_t Number;
        Box Edges;
        Span Cells;
    };
    // Boxes spanning more cells than this are cheaper to keep apart.
    static constexpr int64_t kMaxCellsPerBox = 64;
    static constexpr int32_t kMaxCellsPerAxis = 256;

    static bool Bounds(const CInstance& inst, Box& box);
    static int32_t Cell(double v, double origin, double size, int32_t cells);
    Span SpanOf(const Box& box) const;

    double originX_ = 0, originY_ = 0, cellWidth_ = 1, cellHeight_ = 1;
    int32_t columns_ = 1, rows_ = 1;
    std::vector<Entry> entries_;
    std::vector<int32_t> cellStart_;  // per cell, where its entries begin in cellItems_
    std::vector<int32_t> cellItems_;  // indexes into entries_
    std::vector<int32_t> anywhere_;   // instance numbers, ascending
    // Working storage of Build, kept for the next one.
    std::vector<double> sizes_;
    std::vector<int32_t> fill_, wide_, merged_;
};

// Fills box with the edges Overlaps compares; false when they are not all finite.
bool MeetingGrid::Bounds(const CInstance& inst, Box& box) {
    box.Left = inst.X + inst.BBLeft;
    box.Right = inst.X + inst.BBRight;
    box.Top = inst.Y + inst.BBTop;
    box.Bottom = inst.Y + inst.BBBottom;
    return std::isfinite(box.Left) && std::isfinite(box.Right) && std::isfinite(box.Top) &&
           std::isfinite(box.Bottom);
}

int32_t MeetingGrid::Cell(double v, double origin, double size, int32_t cells) {
    double c = std::floor(v / size - origin / size);
    return static_cast<int32_t>(std::clamp(c, 0.0, static_cast<double>(cells - 1)));
}

MeetingGrid::Span MeetingGrid::SpanOf(const Box& box) const {
    return {Cell(box.Left, originX_, cellWidth_, columns_),
            Cell(box.Right, originX_, cellWidth_, columns_),
            Cell(box.Top, originY_, cellHeight_, rows_),
            Cell(box.Bottom, originY_, cellHeight_, rows_)};
}

void MeetingGrid::Build(int32_t count) {
    entries_.clear();
    anywhere_.clear();
    sizes_.clear();
    wide_.clear();
    merged_.clear();
    for (int32_t i = 1; i <= count; ++i) {
        const CInstance& inst = TheInstances.Get(i);
        if (inst.Solid || inst.Destroyed || inst.BBLeft > inst.BBRight ||
            inst.BBTop > inst.BBBottom)
            continue;
        Entry e{i, {}, {}};
        if (!Bounds(inst, e.Edges)) {
            anywhere_.push_back(i);
            continue;
        }
        entries_.push_back(e);
        sizes_.push_back(std::max(e.Edges.Right - e.Edges.Left, e.Edges.Bottom - e.Edges.Top));
    }
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!entries_.empty()) {
        const Box& first = entries_[0].Edges;
        minX = first.Left, maxX = first.Right, minY = first.Top, maxY = first.Bottom;
        for (const Entry& e : entries_) {
            minX = std::min(minX, e.Edges.Left), maxX = std::max(maxX, e.Edges.Right);
            minY = std::min(minY, e.Edges.Top), maxY = std::max(maxY, e.Edges.Bottom);
        }
        std::nth_element(sizes_.begin(), sizes_.begin() + sizes_.size() / 2, sizes_.end());
    }
    // Cells of about the typical box, but no more of them than the limit; halves keep the
    // extent finite however far apart the boxes are.
    double typical = sizes_.empty() ? 1 : sizes_[sizes_.size() / 2];
    double halfWidth = maxX / 2 - minX / 2, halfHeight = maxY / 2 - minY / 2;
    cellWidth_ = std::max({1.0, typical, halfWidth / (kMaxCellsPerAxis / 2)});
    cellHeight_ = std::max({1.0, typical, halfHeight / (kMaxCellsPerAxis / 2)});
    originX_ = minX;
    originY_ = minY;
    columns_ = std::min(static_cast<int32_t>(halfWidth / cellWidth_ * 2) + 1, kMaxCellsPerAxis);
    rows_ = std::min(static_cast<int32_t>(halfHeight / cellHeight_ * 2) + 1, kMaxCellsPerAxis);

    cellStart_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
    for (Entry& e : entries_) {
        e.Cells = SpanOf(e.Edges);
        if (e.Cells.Cells() > kMaxCellsPerBox) {
            wide_.push_back(e.Number);
            continue;
        }
        for (int32_t r = e.Cells.Row0; r <= e.Cells.Row1; ++r)
            for (int32_t c = e.Cells.Column0; c <= e.Cells.Column1; ++c)
                ++cellStart_[static_cast<size_t>(r) * columns_ + c + 1];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.assign(static_cast<size_t>(cellStart_.back()), 0);
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t k = 0; k < entries_.size(); ++k) {
        const Span& s = entries_[k].Cells;
        if (s.Cells() > kMaxCellsPerBox) continue;
        for (int32_t r = s.Row0; r <= s.Row1; ++r)
            for (int32_t c = s.Column0; c <= s.Column1; ++c)
                cellItems_[static_cast<size_t>(fill_[static_cast<size_t>(r) * columns_ + c]++)] =
                    static_cast<int32_t>(k);
    }
    std::merge(anywhere_.begin(), anywhere_.end(), wide_.begin(), wide_.end(),
               std::back_inserter(merged_));
    anywhere_.swap(merged_);
}

bool MeetingGrid::Candidates(const CInstance& a, std::vector<int32_t>& found) const {
    found.clear();
    // Such a box overlaps nothing.
    if (a.BBLeft > a.BBRight || a.BBTop > a.BBBottom) return true;
    Box box{};
    if (!Bounds(a, box)) return false;
    Span s = SpanOf(box);
    if (s.Cells() > kMaxCellsPerBox) return false;
    found.assign(anywhere_.begin(), anywhere_.end());
    for (int32_t r = s.Row0; r <= s.Row1; ++r)
        for (int32_t c = s.Column0; c <= s.Column1; ++c) {
            size_t cell = static_cast<size_t>(r) * columns_ + c;
            for (int32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                const Entry& e = entries_[static_cast<size_t>(cellItems_[static_cast<size_t>(k)])];
                // Overlaps' own comparison on the same edges, so nothing it would meet is
                // dropped; a box is taken only in the first cell both share.
                const Box& b = e.Edges;
                if (box.Left > b.Right || b.Left > box.Right || box.Top > b.Bottom ||
                    b.Top > box.Bottom)
                    continue;
                if (c == std::max(s.Column0, e.Cells.Column0) &&
                    r == std::max(s.Row0, e.Cells.Row0))
                    found.push_back(e.Number);
            }
        }
    std::sort(found.begin(), found.end());
    return true;
}

// Every pair that overlaps gets its event, in list order, each scan of a counting the
// instances anew. The grid only says which pairs may overlap, so it serves only while no
// event that may have changed the instances has run; the rest of that scan tries every
// instance. A rebuild costs several plain scans, so it waits until that many scans in a row
// have changed nothing: games whose every meeting changes things scan plainly throughout.
void CollisionPhase() {
    constexpr int32_t kQuietScansBeforeRebuild = 8;
    MeetingGrid grid;
    bool gridCurrent = false;
    int32_t quietScans = kQuietScansBeforeRebuild;
    std::vector<int32_t> candidates;
    int32_t n = TheInstances.Count;
    for (int32_t ai = 1; ai <= n; ++ai) {
        CInstance& a = TheInstances.Get(ai);
        // Without any object collision event no pair can raise one: skip the scan.
        if (!Live(a) || !a.ObjectDef->HasObjectCollisionEvents()) continue;
        int32_t scan = TheInstances.Count;
        if (!gridCurrent && quietScans >= kQuietScansBeforeRebuild) {
            grid.Build(scan);
            gridCurrent = true;
        }
        bool changed = false;
        int32_t next = 1;
        if (gridCurrent && grid.Candidates(a, candidates)) {
            next = scan + 1;
            for (int32_t ji : candidates) {
                CInstance& j = TheInstances.Get(ji);
                if (Meets(a, j) && RunMeeting(a, j)) {
                    changed = true;
                    next = ji + 1;
                    break;
                }
            }
        }
        for (int32_t ji = next; ji <= scan; ++ji) {
            CInstance& j = TheInstances.Get(ji);
            if (Meets(a, j) && RunMeeting(a, j)) changed = true;
        }
        if (changed) {
            gridCurrent = false;
            quietScans = 0;
        } else if (!gridCurrent) {
            ++quietScans;
        }
    }
}

}  // namespace

void CRunThread::DoStep() {
    AlarmPhase();
    KeyboardPhase();
    MousePhase();
    StepPhase();
    MovePhase();
    SolidCollisionPhase();
    CollisionPhase();
    TheInstances.RemoveDestroyed();
    for (int32_t i = 1; i <= TheInstances.Count; ++i) ++TheInstances.Get(i).StepCount;
    BackX = BackX + BackHSpeed;
    BackY = BackY + BackVSpeed;
    DrawRoom();
}

namespace {

// The first tile position at or left of 0 for a scroll offset.
int TileStart(double offset, int tileSize) {
    int start = RoundToInt32(offset) % tileSize;
    return start > 0 ? start - tileSize : start;
}

void DrawBackground(Bitmap& room) {
    if (BackKind == 1 && CRunThread::BackTiles) {
        const TImageList& tiles = *CRunThread::BackTiles;
        int x0 = TileStart(BackX, tiles.Width);
        int y0 = TileStart(BackY, tiles.Height);
        for (int x = x0; x < room.Width(); x += tiles.Width)
            for (int y = y0; y < room.Height(); y += tiles.Height) tiles.Draw(room, x, y, 0);
        return;
    }
    WinColor brush = room.BrushColor;
    room.BrushColor = static_cast<WinColor>(BackColor);
    room.FillRect(0, 0, room.Width(), room.Height());
    room.BrushColor = brush;
}

}  // namespace

void CRunThread::DrawRoom() {
    if (!RoomBitmap) return;
    DrawBackground(*RoomBitmap);
    int32_t n = TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (!inst.Visible || inst.Destroyed) continue;
        CActionList& draw = inst.ObjectDef->DrawEvent();
        if (draw.Count() == 0) {
            DrawImage(inst, inst, -1, inst.X, inst.Y);
        } else {
            const CAction& code = draw.Get(1);
            RunCode(inst, inst, code.Arg1Tokens, code.Arg1);
        }
    }
    Services.Host->PresentRoom(*RoomBitmap);
    if (Score != LastScoreShown)
        Services.Host->SetCaption(TheRooms.Get(CurrentRoom).Name +
                                  "   score: " + std::to_string(Score));
    LastScoreShown = Score;
}
