// Sounds: the sounds file and playing by number.
#include <gtest/gtest.h>

#include "game/Sound.h"
#include "platform/TextFile.h"
#include "state/GameState.h"
#include "support/GameFixture.h"

namespace {

// Checks how the sounds file is read and what playing, stopping, pausing and resuming ask of the
// two players. Wave and Media record their calls as text in Calls, so the tests compare lists of
// strings instead of listening. Play sends existing files with the extension .mid to Media and
// other existing files to Wave, and number 0 stops the sound. SoundPlayTest builds on the same
// loading helper with a fixed set of seven sounds. Tests clear Calls before the step they examine,
// since earlier steps leave entries there.
class SoundTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseFolder();
    }
    void Load(const std::string& sounds) {
        Game.Write("sounds", sounds);
        State.Loaded.TheSounds.LoadFromFile(Game.Folder() + "/sounds", Game.Folder());
    }
    std::string F(const std::string& name) const { return Game.Folder() + "/" + name; }
};

TEST_F(SoundTest, ReadsTheSoundsFile) {
    Game.Write("jump.wav", "RIFF");
    // A sound takes four lines: one that is skipped, the name, the file name and a number.
    Load("3\nskipped\njump\nJUMP.WAV\n0\nskipped\nmusic\ntheme.mid\n7\n\nsilence\n\n$10\n");
    ASSERT_EQ(State.Loaded.TheSounds.Count(), 3);
    const CSound& jump = State.Loaded.TheSounds.Get(1);
    EXPECT_EQ(jump.Name, "jump");
    // The file asks for JUMP.WAV, but the path takes the spelling found on disk.
    EXPECT_EQ(jump.FileName, F("jump.wav"));
    EXPECT_TRUE(jump.Exists);
    EXPECT_EQ(jump.Param, 0);
    const CSound& music = State.Loaded.TheSounds.Get(2);
    // A missing file keeps its full path, and only Exists tells that it cannot be played.
    EXPECT_EQ(music.FileName, F("theme.mid"));
    EXPECT_FALSE(music.Exists);
    EXPECT_EQ(music.Param, 7);
    const CSound& silence = State.Loaded.TheSounds.Get(3);
    // An empty file name leaves just the folder and a slash, which does not count as an existing
    // file.
    EXPECT_EQ(silence.FileName, Game.Folder() + "/");
    EXPECT_FALSE(silence.Exists);
    // The number is hexadecimal: $10 is 16.
    EXPECT_EQ(silence.Param, 16);
}

TEST_F(SoundTest, LoadFailuresAndTruncation) {
    EXPECT_THROW(State.Loaded.TheSounds.LoadFromFile(F("sounds"), Game.Folder()), IOError);
    EXPECT_EQ(State.Loaded.TheSounds.Count(), 0);
    EXPECT_THROW(Load("1\n\na\nb\nzero\n"), IOError);
    EXPECT_THROW(Load("99999999\n\na\nb\n0\n"), GameError);
    // The count promises two sounds but the file ends after one; the second reads as empty without
    // an error.
    Load("2\n\na\nb\n1\n");
    ASSERT_EQ(State.Loaded.TheSounds.Count(), 2);
    EXPECT_EQ(State.Loaded.TheSounds.Get(2).Name, "");
    EXPECT_FALSE(State.Loaded.TheSounds.Get(2).Exists);
}

class SoundPlayTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // One byte of content is enough, because playing goes by the name and by whether the file
        // exists. The file none.wav is left out on purpose, so that sound 7 is missing.
        for (const char* name :
             {"a.wav", "b.wav", "tune.MID", "other.mid", "long.midi", "folder.mid/tune"})
            Game.Write(name, "x");
        Load(
            "7\n\na\na.wav\n0\n\nb\nb.wav\n0\n\ntune\ntune.MID\n0\n\nother\nother.mid\n0\n"
            "\nlong\nlong.midi\n0\n\nin folder\nfolder.mid/tune\n0\n\nmissing\nnone.wav\n0\n");
        ASSERT_EQ(State.Loaded.TheSounds.Count(), 7);
    }
    std::vector<std::string> MusicOf(const std::string& name) const {
        // The order counts too: the file is opened and both settings are made before play.
        return {"open " + F(name), "wait off", "notify on", "play"};
    }
};

TEST_F(SoundPlayTest, WhatPlaysAndWhatFails) {
    struct Case {
        int n;
        bool result;
        std::vector<std::string> wave, media;
    };
    // Only the extension .mid of the last path part means music, so long.midi and a file inside
    // folder.mid go to the wave player. Numbers outside 1 to 7 fail, except 0, which means stop
    // and succeeds.
    const Case cases[] = {
        {1, true, {"play " + F("a.wav")}, {}},
        {3, true, {}, MusicOf("tune.MID")},  // the extension in capitals is still MIDI
        {4, true, {}, MusicOf("other.mid")},
        {5, true, {"play " + F("long.midi")}, {}},
        {6, true, {"play " + F("folder.mid/tune")}, {}},
        {7, false, {}, {}},  // the file is missing
        {8, false, {}, {}},
        {-1, false, {}, {}},
        {0, true, {"purge"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Wave.Calls.clear();
        Media.Calls.clear();
        // Music left over from the case before would add a "close" to this one. It is closed
        // first, and the list is cleared again because closing may itself be recorded.
        Media.Close();
        Media.Calls.clear();
        EXPECT_EQ(State.Loaded.TheSounds.Play(c.n), c.result);
        EXPECT_EQ(Wave.Calls, c.wave);
        EXPECT_EQ(Media.Calls, c.media);
    }
}

TEST_F(SoundPlayTest, StopWithNoSoundsAtAll) {
    State.Loaded.TheSounds.Clear();
    // Number 0 has to be handled before the range check, or stopping would fail when no sounds are
    // loaded.
    EXPECT_TRUE(State.Loaded.TheSounds.Play(0));
    EXPECT_FALSE(State.Loaded.TheSounds.Play(1));
    EXPECT_EQ(Wave.Calls, (std::vector<std::string>{"purge"}));
}

TEST_F(SoundPlayTest, MusicAndWavesTogether) {
    State.Loaded.TheSounds.Play(3);
    State.Loaded.TheSounds.Play(1);
    State.Loaded.TheSounds.Play(2);
    // Waves leave the music alone; new music replaces the old.
    EXPECT_EQ(Media.Mode(), MediaMode::Playing);
    Media.Calls.clear();
    State.Loaded.TheSounds.Play(4);
    // The old music is closed before the new file is opened, as one player holds one piece at a
    // time.
    EXPECT_EQ(Media.Calls, (std::vector<std::string>{"close", "open " + F("other.mid"), "wait off",
                                                     "notify on", "play"}));
    EXPECT_EQ(Wave.Calls, (std::vector<std::string>{"play " + F("a.wav"), "play " + F("b.wav")}));
    Media.Calls.clear();
    Wave.Calls.clear();
    EXPECT_TRUE(State.Loaded.TheSounds.Play(0));
    EXPECT_EQ(Media.Calls, (std::vector<std::string>{"close"}));
    EXPECT_EQ(Wave.Calls, (std::vector<std::string>{"purge"}));
    EXPECT_EQ(Media.Mode(), MediaMode::NotReady);
}

TEST_F(SoundPlayTest, PauseAndResumeTouchOnlyMusic) {
    State.Loaded.TheSounds.PauseMusic();
    State.Loaded.TheSounds.ResumeMusic();
    // With no music open, neither call reaches the player.
    EXPECT_TRUE(Media.Calls.empty());
    State.Loaded.TheSounds.Play(3);
    State.Loaded.TheSounds.Play(1);
    Media.Calls.clear();
    Wave.Calls.clear();
    State.Loaded.TheSounds.PauseMusic();
    EXPECT_EQ(Media.Mode(), MediaMode::Paused);
    // The second pause asks nothing of the player, as the single "pause" in the list at the end
    // shows.
    State.Loaded.TheSounds.PauseMusic();
    // Stopping everything leaves paused music paused; only playing music is closed.
    State.Loaded.TheSounds.StopAll();
    EXPECT_EQ(Media.Mode(), MediaMode::Paused);
    State.Loaded.TheSounds.ResumeMusic();
    EXPECT_EQ(Media.Mode(), MediaMode::Playing);
    EXPECT_EQ(Media.Calls, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_EQ(Wave.Calls, (std::vector<std::string>{"purge"}));
}

// A player whose resume fails, as a device may: the music is then played on.
class StubbornMedia : public SilentMediaPlayer {
public:
    bool Resume() override {
        Calls.push_back("resume");
        // The base version is not run, so apart from the recorded call nothing happens.
        return false;
    }
};

TEST_F(SoundPlayTest, FailedResumePlaysOn) {
    StubbornMedia media;
    // The player is exchanged before the music starts, so that opening, pausing and resuming go to
    // the same one.
    Services.Media = &media;
    State.Loaded.TheSounds.Play(3);
    State.Loaded.TheSounds.PauseMusic();
    media.Calls.clear();
    State.Loaded.TheSounds.ResumeMusic();
    // A failed resume is followed by a plain play, without opening the file again.
    EXPECT_EQ(media.Calls, (std::vector<std::string>{"resume", "play"}));
    EXPECT_EQ(media.Mode(), MediaMode::Playing);
}

}  // namespace
