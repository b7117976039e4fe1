// Soundfonts cut to a MIDI file's programs, and the programs a file selects.
#include "platform/SoundFontSubset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "support/GameFixture.h"
#include "support/SoundFiles.h"

namespace {

// Appends the low bytes of v, lowest first, as RIFF files store numbers: 0x0102 in two bytes
// becomes 02 01.
void Le(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
}
uint32_t ReadLe(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    // Goes from the highest byte down, shifting as it goes. The cast to uint8_t keeps bytes from
    // 0x80 up from being extended as negative numbers. The caller makes sure that the bytes lie
    // within s.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}
// The length counts the data without the 8 bytes of id and length. No padding byte is added, so
// data must have an even length.
std::string Chunk(const std::string& id, const std::string& data) {
    std::string c = id;
    Le(c, static_cast<uint32_t>(data.size()), 4);
    return c + data;
}
// Pads to the fixed 20 bytes of a name field. The name may have at most 20 characters, or the
// subtraction wraps around.
std::string Name(const std::string& name) {
    return name + std::string(20 - name.size(), '\0');
}

struct Preset {
    int Program, Bank, Instrument;
};

// A soundfont of one zone per preset and per instrument, each instrument on sample 0.
std::string SoundFont(const std::vector<Preset>& presets, int instruments,
                      const std::string& after = "") {
    std::string phdr, pbag, pgen, inst, ibag, igen, shdr;
    // The loop goes one past the last preset, because each list in a soundfont ends with a closing
    // record whose index marks where the last real entry stops.
    for (size_t i = 0; i <= presets.size(); ++i) {
        const bool end = i == presets.size();
        phdr += Name(end ? "EOP" : "p" + std::to_string(i));
        Le(phdr, end ? 0 : presets[i].Program, 2);
        Le(phdr, end ? 0 : presets[i].Bank, 2);
        // Preset i starts at zone i, as each has exactly one. The closing record thus gets the
        // number of presets. A record is 20 + 3 * 2 + 3 * 4 = 38 bytes long.
        Le(phdr, static_cast<uint32_t>(i), 2);
        Le(phdr, 0, 4), Le(phdr, 0, 4), Le(phdr, 0, 4);
        Le(pbag, static_cast<uint32_t>(i), 2), Le(pbag, 0, 2);
        // The preset's single generator, 41, names its instrument. This is the number that has to
        // be rewritten when instruments are dropped.
        if (!end) Le(pgen, 41, 2), Le(pgen, presets[i].Instrument, 2);
    }
    Le(pgen, 0, 4);
    for (int i = 0; i <= instruments; ++i) {
        inst += Name(i == instruments ? "EOI" : "i" + std::to_string(i));
        Le(inst, i, 2);
        Le(ibag, i, 2), Le(ibag, 0, 2);
        // Generator 53 names the sample, which is 0 for all instruments, so dropping instruments
        // leaves the sample headers as they are.
        if (i < instruments) Le(igen, 53, 2), Le(igen, 0, 2);
    }
    Le(igen, 0, 4);
    for (const char* name : {"s0", "EOS"}) {
        shdr += Name(name);
        // The fields of s0 count 0, 10, 20, 30, 40, so a header that was shifted or altered would
        // show. With the name and 6 more bytes a record has 46.
        for (int field = 0; field < 5; ++field) Le(shdr, name[0] == 's' ? 10 * field : 0, 4);
        shdr += std::string(6, '\0');
    }
    const std::string mods(10, '\0');
    const std::string pdta = "pdta" + Chunk("phdr", phdr) + Chunk("pbag", pbag) +
                             Chunk("pmod", mods) + Chunk("pgen", pgen) + Chunk("inst", inst) +
                             Chunk("ibag", ibag) + Chunk("imod", mods) + Chunk("igen", igen) +
                             Chunk("shdr", shdr);
    std::string samples;
    for (int i = 0; i < 64; ++i) samples += static_cast<char>(i);
    // The version bytes contain zeros, so the string is given its length of 4. The text in after
    // follows the preset data inside the RIFF chunk and is counted in its length.
    const std::string body = "sfbk" + Chunk("LIST", "INFO" + Chunk("ifil", std::string("\x02\0\x01\0", 4))) +
                             Chunk("LIST", "sdta" + Chunk("smpl", samples)) +
                             Chunk("LIST", pdta) + after;
    return Chunk("RIFF", body);
}

// The size comes from seeking to the end, as a soundfont reader would find it. Reading one byte
// more at the end must fail rather than deliver something.
std::string ReadAll(SoundFontSubset& font) {
    EXPECT_TRUE(font.Seek(0, SEEK_END));
    const int64_t size = font.Tell();
    std::string bytes(static_cast<size_t>(size), '\0');
    EXPECT_TRUE(font.Seek(0, SEEK_SET));
    EXPECT_TRUE(font.Read(bytes.data(), size));
    EXPECT_FALSE(font.Read(bytes.data(), 1)) << "read past the end";
    return bytes;
}

// The records of one kind in the file's preset data.
std::map<std::string, std::string> PresetData(const std::string& file) {
    std::map<std::string, std::string> chunks;
    const size_t pdta = file.find("pdta");
    // Walks the chunks from just after the pdta id to the end of the file, which works because
    // SoundFont puts the preset data last. The condition asks for a whole 8-byte header before
    // reading one.
    for (size_t at = pdta + 4; at + 8 <= file.size();) {
        const uint32_t size = ReadLe(file, at + 4, 4);
        chunks[file.substr(at, 4)] = file.substr(at + 8, size);
        at += 8 + size;
    }
    return chunks;
}

TEST(SoundFontSubsetTest, KeepsThePresetsOfTheProgramsAndTheirInstruments) {
    TempGameFolder dir;
    // Program 5 in two banks, on instruments 2 and 1; program 9 on instrument 0.
    const std::string original = SoundFont({{9, 0, 0}, {5, 0, 2}, {5, 128, 1}}, 3);
    dir.Write("font.sf2", original, true);
    SoundFontSubset font;
    ASSERT_TRUE(font.Open(dir.Folder() + "/font.sf2", {5}));
    const std::string cut = ReadAll(font);

    EXPECT_EQ(ReadLe(cut, 4, 4), cut.size() - 8) << "the RIFF length";
    // Steps back over the list's id and length, to where the preset data's LIST chunk begins.
    const size_t pdta = original.find("pdta") - 8;
    // The comparison starts at byte 8 because the RIFF length before it has to change. Everything
    // from there to the preset data must be byte for byte the same.
    EXPECT_EQ(cut.substr(8, pdta - 8), original.substr(8, pdta - 8)) << "the samples moved";
    auto chunks = PresetData(cut);
    const std::string& phdr = chunks["phdr"];
    // Two presets are kept and the closing record follows, at 38 bytes each. Within a record the
    // program is at 20, the bank at 22 and the first zone at 24.
    ASSERT_EQ(phdr.size(), 3u * 38);
    EXPECT_EQ(ReadLe(phdr, 20, 2), 5u);
    EXPECT_EQ(ReadLe(phdr, 38 + 22, 2), 128u);
    EXPECT_EQ(phdr.substr(76, 3), "EOP");
    EXPECT_EQ(ReadLe(phdr, 76 + 24, 2), 2u) << "the closing preset's first zone";
    // Instruments 1 and 2 are kept, renumbered 0 and 1 in their order.
    const std::string& pgen = chunks["pgen"];
    ASSERT_EQ(pgen.size(), 3u * 4);
    // The amount follows the generator's number, at byte 2 of 4. The first kept preset used
    // instrument 2, now 1, and the second used instrument 1, now 0.
    EXPECT_EQ(ReadLe(pgen, 2, 2), 1u);
    EXPECT_EQ(ReadLe(pgen, 6, 2), 0u);
    const std::string& inst = chunks["inst"];
    ASSERT_EQ(inst.size(), 3u * 22);
    EXPECT_EQ(inst.substr(0, 2), "i1");
    EXPECT_EQ(inst.substr(22, 2), "i2");
    EXPECT_EQ(chunks["igen"].size(), 3u * 4);
    EXPECT_EQ(chunks["shdr"], PresetData(original)["shdr"]);
}

TEST(SoundFontSubsetTest, WhatCannotBeCutIsRefused) {
    struct Case {
        const char* Name;
        std::string File;
        std::set<int> Programs;
    };
    // Each file breaks one thing that Open depends on. The range case names instrument 3 in a font
    // whose only instrument is 0. The junk chunk puts something behind the preset data.
    const Case cases[] = {
        {"no preset of the programs", SoundFont({{9, 0, 0}}, 1), {5}},
        {"preset data not last", SoundFont({{5, 0, 0}}, 1, Chunk("junk", "xx")), {5}},
        {"an instrument out of range", SoundFont({{5, 0, 3}}, 1), {5}},
        {"no soundfont", "RIFF\x04\0\0\0WAVE", {0}},
        {"cut short", SoundFont({{5, 0, 0}}, 1).substr(0, 120), {5}},
    };
    TempGameFolder dir;
    for (const Case& c : cases) {
        dir.Write("font.sf2", c.File, true);
        SoundFontSubset font;
        EXPECT_FALSE(font.Open(dir.Folder() + "/font.sf2", c.Programs)) << c.Name;
    }
    SoundFontSubset whole;
    ASSERT_TRUE(whole.OpenWhole(dir.Folder() + "/font.sf2"));
    // font.sf2 still holds the last case, which Open refused, and OpenWhole must deliver it
    // unchanged. The index 4 means that last case, so it has to follow when cases are added.
    EXPECT_EQ(ReadAll(whole), cases[4].File);
}

TEST(SoundFontSubsetTest, ProgramsOfAMidiFile) {
    // The first 14 bytes are the header chunk: id, length and 6 bytes of data. The hand-made
    // tracks below borrow it.
    const std::string header = NoteMidi().substr(0, 14);
    auto track = [&](const std::string& events) {
        std::string t = header + "MTrk";
        // MIDI lengths are stored highest byte first, the reverse of Le.
        for (int i = 3; i >= 0; --i) t += static_cast<char>(events.size() >> (8 * i) & 0xFF);
        return t + events;
    };
    struct Case {
        const char* Name;
        std::string File;
        bool Read;
        std::set<int> Programs;
        // Empty by default, so cases without a note can leave it out.
        std::set<int> Sounding = {};  // the channels with a note
    };
    // Program 0 is expected in each file that can be read, even if another is selected. With
    // running status, \xC2\x07 selects 7, and after the time \x10 the lone \x09 selects 9 under
    // the same status. In the note case, channel 3 has velocity 0 and channel 4 a note-off, so
    // only \x9F, channel 15, sounds.
    const Case cases[] = {
        {"one piano note", NoteMidi(), true, {0}, {0}},
        {"two parts", TuneMidi(), true, {0, 32}, {0, 1}},
        {"running status", track(std::string("\x00\xC2\x07\x10\x09", 5)), true, {0, 7, 9}},
        {"after meta and sysex",
         track(std::string("\x00\xFF\x03\x02hi\x00\xF0\x02\x7E\xF7\x00\xC0\x30", 14)), true,
         {0, 48}},
        {"a note-on of velocity 0 and a note-off sound nothing",
         track(std::string("\x00\x93\x3C\x00\x00\x84\x3C\x40\x00\x9F\x24\x01", 12)), true,
         {0}, {15}},
        {"data with no status", track(std::string("\x00\x40\x40", 3)), false, {0}},
        {"cut short", track(std::string("\x00\xC0", 2)), false, {0}},
        {"a track longer than the file", NoteMidi().substr(0, 30), false, {0}},
        {"no MIDI file", "RIFF", false, {}},
    };
    for (const Case& c : cases) {
        std::set<int> programs, sounding;
        EXPECT_EQ(MidiPrograms(c.File, programs, &sounding), c.Read) << c.Name;
        // After a failed read the sets are not compared, so the programs listed in those rows have
        // no effect.
        if (c.Read) {
            EXPECT_EQ(programs, c.Programs) << c.Name;
            EXPECT_EQ(sounding, c.Sounding) << c.Name;
        }
    }
}

}  // namespace
