// Sounds: the sounds file, and playing waves and looping music by number.
#include "game/Sound.h"

#include "game/CountedFile.h"
#include "platform/Files.h"
#include "platform/Services.h"
#include "platform/TextFile.h"

// Reads sound entries and plays them by 1-based number, choosing the media player for .mid files
// and the wave player for the others. Read records whether the file exists, and Play relies on
// that flag instead of looking at the disk again. Music holds the number of the last .mid started,
// which pausing and resuming leave alone.
void CSound::Reset() {
    Name.clear();
    FileName.clear();
    Exists = false;
    Param = 0;
}

void CSound::Read(TextReader& f, const std::string& gameFolder) {
    Reset();
    // An entry begins with a line that is not used.
    f.NextLine();
    Name = f.ReadText();
    f.NextLine();
    FileName = GameFilePath(gameFolder, f.ReadText());
    f.NextLine();
    Exists = FileExists(FileName);
    Param = f.ReadInteger();
    f.NextLine();
}

void CSoundList::LoadFromFile(const std::string& path, const std::string& gameFolder) {
    TextReader f(path);
    Load(f, gameFolder);
}

void CSoundList::Load(TextReader& f, const std::string& gameFolder) {
    ReadCountedFile(Items, f, gameFolder, "sounds");
}

// Number 0 stops the sound and counts as success. False means the number is out of range or the
// file was missing when the list was read.
bool CSoundList::Play(int32_t n) {
    if (n == 0) {
        StopAll();
        return true;
    }
    if (n < 0 || n > Count()) return false;
    const CSound& sound = Get(n);
    if (!sound.Exists) return false;
    if (LowerExtension(sound.FileName) == ".mid") {
        IMediaPlayer& media = *Services.Media;
        media.SetFileName(sound.FileName);
        media.Open();
        // The wait and notify settings are made before Play, so they are in place when this
        // playback starts.
        media.SetWait(false);
        media.SetNotify(true);
        media.Play();
        Music = n;
    } else {
        // Music is not touched here, so a wave played over a tune leaves the tune's number in
        // place.
        Services.Wave->Play(sound.FileName);
    }
    return true;
}

void CSoundList::StopAll() {
    if (Services.Media->Mode() == MediaMode::Playing) {
        Services.Media->Close();
        Music = 0;
    }
    Services.Wave->Purge();
}

void CSoundList::PauseMusic() {
    if (Services.Media->Mode() == MediaMode::Playing) Services.Media->Pause();
}

void CSoundList::ResumeMusic() {
    IMediaPlayer& media = *Services.Media;
    if (media.Mode() != MediaMode::Paused) return;
    // When the player cannot resume, playback is started with Play instead.
    if (!media.Resume()) media.Play();
}
