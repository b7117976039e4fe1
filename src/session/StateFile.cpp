// Save-state files: header, game fingerprint and packed snapshot.
#include "session/StateFile.h"

#include <cstdint>

#include "platform/ByteCodec.h"
#include "platform/TextFile.h"
#include "session/Bytes.h"
#include "session/Snapshot.h"
#include "state/GameState.h"

namespace {

// A save state is one run of bytes: a signature, the format number, the player's version text, the
// game's fingerprint, the plain and the packed size, then the packed snapshot. PackState and
// UnpackState must keep to the same order of fields. GameFingerprint hashes the files of the game
// in State.Loaded, so a game has to be loaded before it is called. ReadStateFile hands the file's
// bytes to UnpackState, and both answer a refusal with false and one reason in why.
const std::string Magic = "KESSARY STATE\n";
constexpr size_t MaxVersionText = 64;

// One definition file into the digest: its name, then its bytes or a mark of absence, so
// that a file moved from one name to another changes the digest too.
void AddFile(Fingerprint& digest, const std::string& path) {
    std::string bytes;
    const FileRead read =
        path.empty() ? FileRead::Missing : ReadFileBytes(path, MaxStateBytes, bytes);
    ByteWriter w;
    // The part after the last slash counts alone, so "/a/rooms" and "/b/rooms" give the same name
    // and a game folder can move; without a slash, npos + 1 wraps to 0 and the whole path is
    // taken.
    w.Text(path.substr(path.find_last_of('/') + 1));
    w.U8(static_cast<uint8_t>(read));
    // The length goes in ahead of the contents, so bytes cannot shift from one file to the next
    // and leave the digest the same.
    w.U64(bytes.size());
    digest.Add(w.Bytes());
    digest.Add(bytes);
}

}  // namespace

std::string GameFingerprint() {
    const LoadedGame& game = State.Loaded;
    Fingerprint digest;
    for (const char* name : {"objects", "rooms", "sounds"}) AddFile(digest, game.Path(name));
    for (int32_t i = 1; i <= game.TheObjects.Count(); ++i)
        for (const char* extension : {".gif", ".bmp"})
            AddFile(digest, game.Path("image" + std::to_string(i) + extension));
    for (const auto& room : game.TheRooms.Items) AddFile(digest, room->BackFile);
    for (const auto& sound : game.TheSounds.Items) AddFile(digest, sound->FileName);
    return digest.Digest();
}

std::string PackState(const std::string& snapshot, const std::string& game) {
    ByteWriter w;
    w.Raw(Magic);
    w.U32(StateFormat);
    w.Text(KESSARY_VERSION);
    // The fingerprint goes in without a length: UnpackState takes as many bytes as the fingerprint
    // it is given has, so that length must not vary within one format.
    w.Raw(game);
    const std::string packed = Deflate(snapshot, Packing::Checked);
    w.U64(snapshot.size());
    w.U64(packed.size());
    w.Raw(packed);
    return std::move(w.Bytes());
}

bool UnpackState(const std::string& file, const std::string& game, Snapshot& s, std::string& why) {
    ByteReader r(file);
    if (file.empty()) {
        why = "the file is empty";
        return false;
    }
    if (r.Raw(Magic.size()) != Magic) {
        why = "it is not a Kessary save state";
        return false;
    }
    const uint32_t format = r.U32();
    const std::string player = r.Text();
    // The format is judged before the fields behind it are read, as another format may lay them
    // out differently. A header cut short fails Ok() and goes on to "truncated".
    if (r.Ok() && format != StateFormat) {
        why = "it is of an unknown state format (" + std::to_string(format) + ", from Kessary " +
              player.substr(0, MaxVersionText) + ")";
        return false;
    }
    const std::string digest = r.Raw(game.size());
    const uint64_t size = r.U64();
    const uint64_t packedSize = r.U64();
    // Fewer bytes than announced are truncated, more are refused below as damaged: with 500
    // announced, 480 left gives the first and 520 the second.
    if (!r.Ok() || packedSize > r.Left()) {
        why = "it is truncated";
        return false;
    }
    if (digest != game) {
        why = "it is a state of another game, or of another version of this one";
        return false;
    }
    // Deflate packs at most 1032 bytes into one: a larger claim is a lie, and a few bytes
    // must not make the reader set aside a quarter of a gigabyte.
    const bool possible = size <= MaxStateBytes && size <= packedSize * 1032 + 64;
    std::string snapshot;
    if (packedSize != r.Left() || !possible ||
        !Inflate(r.Raw(packedSize), size, snapshot, Packing::Checked) ||
        !DecodeSnapshot(snapshot, s)) {
        why = "it is damaged";
        return false;
    }
    return true;
}

bool ReadStateFile(const std::string& path, const std::string& game, Snapshot& s,
                   std::string& why) {
    std::string bytes;
    switch (ReadFileBytes(path, MaxStateBytes, bytes)) {
        case FileRead::Ok:
            return UnpackState(bytes, game, s, why);
        case FileRead::Missing:
            why = "there is no such file";
            break;
        case FileRead::NotPlain:
            why = "it is not a plain file";
            break;
        case FileRead::TooLarge:
            why = "it is too large";
            break;
        case FileRead::Failed:
            why = "it cannot be read";
            break;
    }
    return false;
}

void WriteStateFile(const std::string& path, const std::string& bytes) {
    TextWriter file(path);
    file.Write(bytes);
    file.Commit();
}
