// A moment of a play as bytes, and back.
#include "session/Snapshot.h"

#include <locale>
#include <sstream>
#include <utility>

#include "platform/Host.h"
#include "runtime/GameLifecycle.h"
#include "session/Bytes.h"
#include "state/StoredValues.h"

namespace {

// The smallest encodings, which bound the counts a file may claim.
constexpr size_t MinValueBytes = 1 + 8 + 4;
constexpr size_t MinVariableBytes = 4 + MinValueBytes;
// Object number 4, fourteen doubles 112, step count and alarm 8, four flags 4, variable count 4:
// 132 bytes. It must follow PutInstances; a value too large would refuse good states.
constexpr size_t MinInstanceBytes = 4 + 14 * 8 + 4 + 4 + 4 + 4;

// Number and text are both written whatever the kind, so a value takes at least 1 + 8 + 4 = 13
// bytes.
void PutValue(ByteWriter& w, const RValue& v) {
    w.U8(static_cast<uint8_t>(v.Kind));
    w.Real(v.Number);
    w.Text(v.Text);
}

RValue GetValue(ByteReader& r) {
    RValue v;
    v.Kind = r.U8();
    // Another kind fails the reader, but reading goes on; the caller learns of it from Ok().
    r.Expect(v.Kind == kindNumber || v.Kind == kindText);
    v.Number = r.Real();
    v.Text = r.Text();
    return v;
}

void PutVariables(ByteWriter& w, const CVariableList& list) {
    w.U32(static_cast<uint32_t>(list.Items.size()));
    for (const auto& v : list.Items) {
        w.Text(v->Name);
        PutValue(w, v->Value);
    }
}

void GetVariables(ByteReader& r, CVariableList& list) {
    list.Clear();
    const uint32_t n = r.Count(MinVariableBytes);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        auto v = std::make_unique<CVariable>();
        v->Name = r.Text();
        // The key is not in the bytes; it is made again from the name.
        v->Key = InternName(v->Name);
        v->Value = GetValue(r);
        list.Items.push_back(std::move(v));
    }
}

// The instance's doubles, in the order they are written.
constexpr double CInstance::*InstanceReals[] = {
    &CInstance::X,        &CInstance::Y,      &CInstance::W,      &CInstance::H,
    &CInstance::PrevX,    &CInstance::PrevY,  &CInstance::HDir,   &CInstance::VDir,
    &CInstance::HSpeed,   &CInstance::VSpeed, &CInstance::BBLeft, &CInstance::BBRight,
    &CInstance::BBBottom, &CInstance::BBTop};
// These two tables drive both writing and reading, so their order is the format. A new member here
// also changes MinInstanceBytes.
constexpr bool CInstance::*InstanceFlags[] = {&CInstance::Visible, &CInstance::Active,
                                              &CInstance::Solid, &CInstance::Destroyed};

void PutInstances(ByteWriter& w, const CInstanceList& list) {
    w.U32(static_cast<uint32_t>(list.Count));
    // Instances are numbered from 1, and their order is kept, since GetInstances adopts them in
    // the order read.
    for (int32_t i = 1; i <= list.Count; ++i) {
        const CInstance& inst = list.Get(i);
        w.I32(inst.ObjectNumber);
        w.I32(inst.StepCount);
        w.I32(inst.Alarm);
        for (auto member : InstanceReals) w.Real(inst.*member);
        for (auto member : InstanceFlags) w.Bool(inst.*member);
        PutVariables(w, inst.Variables);
    }
}

void GetInstances(ByteReader& r, CInstanceList& list) {
    list.Clear();
    const uint32_t n = r.Count(MinInstanceBytes);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        auto inst = std::make_unique<CInstance>();
        inst->ObjectNumber = r.I32();
        // Checked before Get, which needs a number the loaded game has. The break drops this
        // instance before the list adopts it.
        if (!r.Expect(State.Loaded.TheObjects.Valid(inst->ObjectNumber))) break;
        inst->ObjectDef = &State.Loaded.TheObjects.Get(inst->ObjectNumber);
        inst->StepCount = r.I32();
        inst->Alarm = r.I32();
        for (auto member : InstanceReals) (*inst).*member = r.Real();
        for (auto member : InstanceFlags) (*inst).*member = r.Bool();
        GetVariables(r, inst->Variables);
        list.Adopt(std::move(inst));
    }
}

// Everything of the room up to its pixels, which it gives.
HeldBytes PutRoom(ByteWriter& w, const RoomState& room) {
    for (int32_t v : {room.CurrentRoom, room.NextRoom, room.CellSize, room.RoomWidth,
                      room.RoomHeight, room.GameSpeed, room.BackColor, room.BackKind, room.BackMode,
                      room.BackTileWidth, room.BackTileHeight})
        w.I32(v);
    for (double v : {room.BackHSpeed, room.BackVSpeed, room.BackX, room.BackY}) w.Real(v);
    PutInstances(w, room.TheInstances);
    const Bitmap* bitmap = room.RoomBitmap.get();
    w.Bool(bitmap != nullptr);
    if (!bitmap) return {};
    w.I32(bitmap->Width());
    w.I32(bitmap->Height());
    // The pixels are held, not copied into w. Flag, width and height are the last things written
    // to the head, so the pixels follow them directly once the parts are joined.
    return bitmap->HoldPixels();
}

void GetBitmap(ByteReader& r, RoomState& room) {
    if (!r.Bool()) return;
    const int32_t width = r.I32();
    const int32_t height = r.I32();
    // All of this is settled before memory is taken for the bitmap. The products are 64-bit, so
    // large sides cannot wrap: 640 by 480 is 307200 pixels and needs 1228800 bytes left.
    if (!r.Expect(width >= 0 && height >= 0 && width <= Bitmap::MaxSide &&
                  height <= Bitmap::MaxSide && int64_t{width} * height <= Bitmap::MaxPixels &&
                  static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 <= r.Left()))
        return;
    room.RoomBitmap = std::make_unique<Bitmap>(width, height);
    // A room without pixels holds none in the file either.
    const size_t size = width > 0 && height > 0 ? static_cast<size_t>(width) * height * 4 : 0;
    room.RoomBitmap->SetRawPixels(r.Raw(size));
}

void GetRoom(ByteReader& r, RoomState& room) {
    for (int32_t* v : {&room.CurrentRoom, &room.NextRoom, &room.CellSize, &room.RoomWidth,
                       &room.RoomHeight, &room.GameSpeed, &room.BackColor, &room.BackKind,
                       &room.BackMode, &room.BackTileWidth, &room.BackTileHeight})
        *v = r.I32();
    for (double* v : {&room.BackHSpeed, &room.BackVSpeed, &room.BackX, &room.BackY}) *v = r.Real();
    const int32_t rooms = State.Loaded.TheRooms.Count();
    // The current room must exist, as ApplySnapshot may look it up; the next one may also be 0 or
    // -1. With 5 rooms, 1 to 5 and -1 to 5 pass. There is no return on failure: the reads below
    // then give zeros and empty lists.
    r.Expect(room.CurrentRoom >= 1 && room.CurrentRoom <= rooms && room.NextRoom >= -1 &&
             room.NextRoom <= rooms);
    GetInstances(r, room.TheInstances);
    GetBitmap(r, room);
}

void PutInput(ByteWriter& w, const InputState& in, const std::set<int32_t>& held) {
    for (int32_t v : {in.MouseX, in.MouseY, in.MouseButton, in.LastKeyPressed, in.KeyPressed,
                      in.LastJoyDirection})
        w.I32(v);
    w.U32(static_cast<uint32_t>(held.size()));
    for (int32_t key : held) w.I32(key);
}

void GetInput(ByteReader& r, InputState& in, std::set<int32_t>& held) {
    for (int32_t* v : {&in.MouseX, &in.MouseY, &in.MouseButton, &in.LastKeyPressed, &in.KeyPressed,
                       &in.LastJoyDirection})
        *v = r.I32();
    const uint32_t n = r.Count(4);
    // Count has made sure of 4 bytes for each key, so these reads cannot run short. A key listed
    // twice is held once.
    for (uint32_t i = 0; i < n; ++i) held.insert(r.I32());
}

void PutRandom(ByteWriter& w, const std::mt19937& random) {
    std::ostringstream text;
    // The generator is written as decimal text. The classic locale keeps a global one from
    // grouping the digits, which would not read back.
    text.imbue(std::locale::classic());
    text << random;
    w.Text(text.str());
}

// Restores the generator's whole state, so the random numbers go on as they would have from the
// saved moment. Text that does not parse fails the reader.
void GetRandom(ByteReader& r, std::mt19937& random) {
    std::istringstream text(r.Text());
    text.imbue(std::locale::classic());
    text >> random;
    r.Expect(!text.fail());
}

void PutDraw(ByteWriter& w, const DrawState& d) {
    for (int32_t v : {d.DrawBrushColor, d.DrawPenColor, d.DrawFontColor, d.DrawFontSize,
                      d.DrawFontStyle, d.DrawFontAlign})
        w.I32(v);
    w.Text(d.DrawFontName);
}

void GetDraw(ByteReader& r, DrawState& d) {
    for (int32_t* v : {&d.DrawBrushColor, &d.DrawPenColor, &d.DrawFontColor, &d.DrawFontSize,
                       &d.DrawFontStyle, &d.DrawFontAlign})
        *v = r.I32();
    d.DrawFontName = r.Text();
}

// Only keys and values are written, not the index over them. The five high scores have no count,
// so both sides must keep to five.
void PutStored(ByteWriter& w, const StoredValueTable& t, const HighScoreTable& scores) {
    w.U32(static_cast<uint32_t>(t.StoredCount));
    for (int32_t i = 0; i < t.StoredCount; ++i) {
        w.I32(t.StoredKeys[i]);
        PutValue(w, t.StoredValues[i]);
    }
    for (int i = 0; i < 5; ++i) {
        w.I32(scores.Scores[i]);
        w.Text(scores.Names[i]);
    }
    w.I32(scores.NewRank);
}

void GetStored(ByteReader& r, StoredValueTable& t, HighScoreTable& scores) {
    const uint32_t n = r.Count(4 + MinValueBytes);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        // Keys and values grow together, so both stay the same length. They are appended, which
        // relies on a table that starts empty.
        t.StoredKeys.push_back(r.I32());
        t.StoredValues.push_back(GetValue(r));
    }
    // The count comes from the entries really read, and the index is rebuilt from them before use.
    t.StoredCount = static_cast<int32_t>(t.StoredKeys.size());
    RebuildStoredIndex(t);
    for (int i = 0; i < 5; ++i) {
        scores.Scores[i] = r.I32();
        scores.Names[i] = r.Text();
    }
    scores.NewRank = r.I32();
}

}  // namespace

// Encodes the play as it stands: the room up to its pixels, the pixels by holding them, then the
// rest. DecodeSnapshot must read the same fields in the same order; nothing in the bytes names a
// field.
SnapshotBytes EncodeSnapshotParts(const std::set<int32_t>& heldKeys) {
    SnapshotBytes parts;
    ByteWriter head;
    parts.Pixels = PutRoom(head, State.Room);
    parts.Head = std::move(head.Bytes());
    ByteWriter w;
    PutInput(w, State.Input, heldKeys);
    w.I32(State.Play.Score);
    w.I32(State.Play.LastScoreShown);
    w.Text(State.Play.Caption);
    // The flag keeps a play without globals apart from one whose list is empty.
    w.Bool(State.Play.TheGlobals != nullptr);
    if (State.Play.TheGlobals) PutVariables(w, *State.Play.TheGlobals);
    PutRandom(w, State.Play.Random);
    PutDraw(w, State.Draw);
    PutStored(w, State.Stored, State.HighScores);
    w.I32(State.Loaded.TheSounds.Music);
    parts.Tail = std::move(w.Bytes());
    return parts;
}

std::string SnapshotBytes::Joined() const {
    std::string bytes;
    bytes.reserve(Head.size() + Pixels.Bytes.size() + Tail.size());
    bytes.append(Head).append(Pixels.Bytes).append(Tail);
    return bytes;
}

std::string EncodeSnapshot(const std::set<int32_t>& heldKeys) {
    return EncodeSnapshotParts(heldKeys).Joined();
}

// Reads into s and leaves the play alone, but checks against the loaded objects, rooms and sounds,
// so the game must be loaded first. Reading runs to the end even after a failure. On false s may
// be partly filled and must not be applied.
bool DecodeSnapshot(const std::string& bytes, Snapshot& s) {
    ByteReader r(bytes);
    GetRoom(r, s.Room);
    GetInput(r, s.Input, s.HeldKeys);
    s.Score = r.I32();
    s.LastScoreShown = r.I32();
    s.Caption = r.Text();
    if (r.Bool()) {
        s.Globals = std::make_unique<CVariableList>();
        GetVariables(r, *s.Globals);
    }
    GetRandom(r, s.Random);
    GetDraw(r, s.Draw);
    GetStored(r, s.Stored, s.HighScores);
    s.Music = r.I32();
    // 0 means no music; otherwise it is a sound's number, up to and including the count.
    r.Expect(s.Music >= 0 && s.Music <= State.Loaded.TheSounds.Count());
    // Bytes left over refuse the snapshot as well.
    return r.Ok() && r.Left() == 0;
}

// Uses s up: the room, globals and stored values are moved out, so it can be applied once. Held
// keys are not handled here; a caller that wants them passes s.HeldKeys to the input itself.
void ApplySnapshot(Snapshot& s) {
    // The collision phases' findings belong to the play that is left.
    const uint64_t changes = State.Room.InstanceChanges + 1;
    State.Room = std::move(s.Room);
    // The counter is not in a snapshot, so it goes on from the play being left: 41 before gives 42
    // after, never a number already seen there.
    State.Room.InstanceChanges = changes;
    if (State.Room.BackKind == 1) {
        // The prepared tile is not in a snapshot and is made again from the room. If that gives
        // none, the background falls back to kind 0.
        State.Room.BackTiles = PrepareBackTile(State.Room.CurrentRoom,
                                               State.Loaded.TheRooms.Get(State.Room.CurrentRoom),
                                               State.Room.BackTileWidth, State.Room.BackTileHeight);
        if (!State.Room.BackTiles) State.Room.BackKind = 0;
    }
    State.Input = s.Input;
    State.Play.Score = s.Score;
    State.Play.LastScoreShown = s.LastScoreShown;
    State.Play.Caption = s.Caption;
    State.Play.TheGlobals = std::move(s.Globals);
    State.Play.Random = s.Random;
    State.Draw = s.Draw;
    State.Stored = std::move(s.Stored);
    State.HighScores = s.HighScores;
    CSoundList& sounds = State.Loaded.TheSounds;
    // A track that is already the right one plays on without a break, which matters when snapshots
    // are applied one after another while rewinding.
    if (s.Music != sounds.Music) {
        if (s.Music == 0)
            sounds.StopAll();
        else
            sounds.Play(s.Music);
    }
    // Without a host the play is restored in full; only the window's caption, size and picture are
    // skipped.
    if (!Services.Host) return;
    Services.Host->SetCaption(State.Play.Caption);
    if (Bitmap* room = State.Room.RoomBitmap.get()) {
        Services.Host->SetClientSize(room->Width(), room->Height());
        Services.Host->PresentRoom(*room);
    }
}
