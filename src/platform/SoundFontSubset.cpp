// A soundfont cut down to the instruments a MIDI file can ask for.
#include "platform/SoundFontSubset.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Little-endian, as RIFF files store numbers. The casts through uint8_t keep a byte from 0x80 up
// from being sign-extended; the caller makes sure that at + 1 lies inside s.
uint32_t U16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}
uint32_t U32(const std::string& s, size_t at) {
    return U16(s, at) | U16(s, at + 2) << 16;
}
void PutU16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void PutU32(std::string& s, size_t at, uint32_t v) {
    PutU16(s, at, v & 0xFFFF);
    PutU16(s, at + 2, v >> 16);
}

// MIDI files store their chunk lengths big-endian, unlike the soundfont's fields read by U16 and
// U32.
uint32_t BigU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

// A MIDI file's variable-length number; false past the end.
bool VarLen(const std::string& s, size_t& at, size_t end, uint32_t& value) {
    value = 0;
    // Seven bits a byte, high bits first, bit 7 meaning that more follow: 0x81 0x48 gives 1 << 7 |
    // 0x48 = 200. A fourth byte that still has bit 7 set fails.
    for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const uint8_t b = static_cast<uint8_t>(s[at++]);
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Walks one track's events from at to end, adding to both sets as it goes, so a track that fails
// half-way leaves what it had found in them.
bool TrackPrograms(const std::string& s, size_t at, size_t end, std::set<int>& programs,
                   std::set<int>* sounding) {
    // The last channel status, kept across events because MIDI lets a run of events with the same
    // status leave the byte out.
    uint8_t status = 0;
    while (at < end) {
        uint32_t delta = 0, length = 0;
        if (!VarLen(s, at, end, delta) || at >= end) return false;
        uint8_t b = static_cast<uint8_t>(s[at]);
        if (b == 0xFF) {  // meta event
            // Skips 0xFF and the type byte. Should that pass end, VarLen sees it and fails.
            at += 2;
            if (!VarLen(s, at, end, length)) return false;
            at += length;
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {  // system exclusive
            ++at;
            if (!VarLen(s, at, end, length)) return false;
            at += length;
            continue;
        }
        // A byte below 0x80 is already the first data byte under running status, so at must stay
        // on it.
        if (b & 0x80) {
            status = b;
            ++at;
        }
        // Fails on data before the first status of the track, and on system bytes from 0xF1 up
        // that are not handled above, whose length is not known here.
        if (!(status & 0x80) || status >= 0xF0) return false;
        const int kind = status & 0xF0;
        const size_t data = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (at + data > end) return false;
        if (kind == 0xC0) programs.insert(static_cast<uint8_t>(s[at]) & 0x7F);
        // A note-on of velocity 0 is a note-off.
        if (kind == 0x90 && sounding && (s[at + 1] & 0x7F)) sounding->insert(status & 0x0F);
        at += data;
    }
    return true;
}

// The preset data's record kinds, in their order in the file, and each record's size.
struct Kind {
    const char* Id;
    size_t Size;
};
// CutPresets writes its chunks in this order, so its parts array must list them the same way.
constexpr Kind kKinds[] = {{"phdr", 38}, {"pbag", 4}, {"pmod", 10}, {"pgen", 4}, {"inst", 22},
                           {"ibag", 4},  {"imod", 10}, {"igen", 4},  {"shdr", 46}};
constexpr uint32_t kInstrumentGen = 41;
// Wider than the 16 bits U16 can give, so the comparison in CutLevel never matches.
constexpr uint32_t kNoGen = 0xFFFFFFFF;  // instruments' generators are copied as they are

// Copies the kept headers (of one level: presets or instruments) with their zones,
// modulators and generators; remap, when given, renumbers generator gen's amount and an
// amount it lacks fails. false on indices out of range.
struct Level {
    // References, not copies: the strings must outlive the Level. BagField is the offset in a
    // header of the index of its first zone.
    const std::string &Headers, &Bags, &Mods, &Gens;
    size_t HeaderSize, BagField;
};

// out receives headers, zones, modulators and generators, in that order. All four must come in
// empty, since the new indices are taken from their sizes.
bool CutLevel(const Level& in, const std::vector<bool>& keep, uint32_t gen,
              const std::map<uint32_t, uint32_t>* remap, std::string out[4],
              std::set<uint32_t>* used) {
    const size_t headers = in.Headers.size() / in.HeaderSize, bags = in.Bags.size() / 4;
    const size_t mods = in.Mods.size() / 10, gens = in.Gens.size() / 4;
    // The last header is just an end mark: each header's zones run up to the first zone of the
    // next one, so it is read as a limit and not copied here.
    for (size_t h = 0; h + 1 < headers; ++h) {
        const size_t at = h * in.HeaderSize;
        const uint32_t first = U16(in.Headers, at + in.BagField);
        const uint32_t last = U16(in.Headers, at + in.HeaderSize + in.BagField);
        // last itself must exist, because zone last - 1 finds the end of its generators and
        // modulators in the record after it. Dropped headers are checked too.
        if (first > last || last >= bags) return false;
        if (!keep[h]) continue;
        std::string header = in.Headers.substr(at, in.HeaderSize);
        // The new first zone is the number of zones written so far: with 12 bytes in out[1], this
        // header starts at zone 3.
        PutU16(header, in.BagField, static_cast<uint32_t>(out[1].size() / 4));
        out[0] += header;
        for (uint32_t b = first; b < last; ++b) {
            const uint32_t g0 = U16(in.Bags, 4 * b), g1 = U16(in.Bags, 4 * b + 4);
            const uint32_t m0 = U16(in.Bags, 4 * b + 2), m1 = U16(in.Bags, 4 * b + 6);
            if (g0 > g1 || g1 >= gens || m0 > m1 || m1 >= mods) return false;
            std::string bag(4, '\0');
            PutU16(bag, 0, static_cast<uint32_t>(out[3].size() / 4));
            PutU16(bag, 2, static_cast<uint32_t>(out[2].size() / 10));
            out[1] += bag;
            out[2] += in.Mods.substr(10 * m0, 10 * (m1 - m0));
            for (uint32_t g = g0; g < g1; ++g) {
                std::string record = in.Gens.substr(4 * g, 4);
                if (U16(record, 0) == gen) {
                    if (used) used->insert(U16(record, 2));
                    if (remap) {
                        auto found = remap->find(U16(record, 2));
                        if (found == remap->end()) return false;
                        PutU16(record, 2, found->second);
                    }
                }
                out[3] += record;
            }
        }
    }
    // The closing records, pointing past the last kept ones.
    std::string header = in.Headers.substr(in.Headers.size() - in.HeaderSize);
    // The end mark keeps its other fields but must point at the closing zone added below, or the
    // last kept header would get a wrong zone count.
    PutU16(header, in.BagField, static_cast<uint32_t>(out[1].size() / 4));
    out[0] += header;
    std::string bag(4, '\0');
    PutU16(bag, 0, static_cast<uint32_t>(out[3].size() / 4));
    PutU16(bag, 2, static_cast<uint32_t>(out[2].size() / 10));
    out[1] += bag;
    out[2] += std::string(10, '\0');
    out[3] += std::string(4, '\0');
    return true;
}

// The preset data holding only the presets of programs; empty when it cannot be cut.
std::string CutPresets(std::map<std::string, std::string>& chunk, const std::set<int>& programs) {
    // Looking up a missing chunk creates an empty one, which the size check then refuses. After
    // this loop each chunk holds at least one whole record.
    for (const Kind& kind : kKinds) {
        const std::string& data = chunk[kind.Id];
        if (data.size() < kind.Size || data.size() % kind.Size != 0) return {};
    }
    const std::string& phdr = chunk["phdr"];
    std::vector<bool> keepPreset(phdr.size() / 38, false);
    bool any = false;
    for (size_t p = 0; p + 1 < keepPreset.size(); ++p)
        any |= keepPreset[p] = programs.count(static_cast<int>(U16(phdr, 38 * p + 20))) > 0;
    if (!any) return {};
    std::string presets[4], instruments[4];
    std::set<uint32_t> used;
    const Level presetLevel{phdr, chunk["pbag"], chunk["pmod"], chunk["pgen"], 38, 24};
    // A first pass just to learn which instruments the kept presets use; its output is thrown
    // away, since new numbers can't be given before all are known.
    if (!CutLevel(presetLevel, keepPreset, kInstrumentGen, nullptr, presets, &used)) return {};
    const std::string& inst = chunk["inst"];
    std::vector<bool> keepInstrument(inst.size() / 22, false);
    std::map<uint32_t, uint32_t> renumber;
    for (uint32_t i : used) {
        // The last instrument record is the end mark, so an index that reaches it is refused.
        if (i + 1 >= keepInstrument.size()) return {};
        keepInstrument[i] = true;
        // The size is taken before the new entry is added, so instruments 2 and 5 become 0 and 1.
        // The set runs upwards, which matches the order in which CutLevel writes the kept
        // instruments.
        renumber[i] = static_cast<uint32_t>(renumber.size());
    }
    // Generators are re-cut with the instruments' new numbers.
    for (std::string& part : presets) part.clear();
    if (!CutLevel(presetLevel, keepPreset, kInstrumentGen, &renumber, presets, nullptr) ||
        !CutLevel({inst, chunk["ibag"], chunk["imod"], chunk["igen"], 22, 20}, keepInstrument, kNoGen,
                  nullptr, instruments, nullptr))
        return {};
    // The sample headers go in uncut, so the sample numbers in the copied instrument generators
    // stay right.
    const std::string* parts[] = {&presets[0],     &presets[1],     &presets[2],
                                  &presets[3],     &instruments[0], &instruments[1],
                                  &instruments[2], &instruments[3], &chunk["shdr"]};
    std::string body = "pdta";
    for (size_t k = 0; k < 9; ++k) {
        std::string header = std::string(kKinds[k].Id) + "    ";
        // All record sizes in kKinds are even, so no chunk needs a padding byte.
        PutU32(header, 4, static_cast<uint32_t>(parts[k]->size()));
        body += header + *parts[k];
    }
    std::string list = "LIST    ";
    // The length counts "pdta" and the chunks, but not the eight bytes of the list's own header.
    PutU32(list, 4, static_cast<uint32_t>(body.size()));
    return list + body;
}

}  // namespace

// Adds to the sets without clearing them; after a false they may hold part of the result.
bool MidiPrograms(const std::string& midi, std::set<int>& programs, std::set<int>* sounding) {
    if (midi.size() < 14 || midi.compare(0, 4, "MThd") != 0) return false;
    programs.insert(0);
    // Goes by the header's stated length, so a longer header is stepped over too; the usual 6 puts
    // the first track at 14.
    size_t at = 8 + static_cast<size_t>(BigU32(midi, 4));
    while (at + 8 <= midi.size()) {
        const size_t length = BigU32(midi, at + 4), start = at + 8;
        // Compared by subtraction, which cannot wrap because the loop condition keeps start within
        // the file.
        if (length > midi.size() - start) return false;
        if (midi.compare(at, 4, "MTrk") == 0 &&
            !TrackPrograms(midi, start, start + length, programs, sounding))
            return false;
        at = start + length;
    }
    return true;
}

// Use a fresh object for each Open or OpenWhole: an ifstream that is already open refuses to open
// again.
bool SoundFontSubset::Open(const std::string& path, const std::set<int>& programs) {
    file_.open(path, std::ios::binary);
    std::string riff(12, '\0');
    if (!file_.read(riff.data(), 12) || riff.compare(0, 4, "RIFF") != 0 ||
        riff.compare(8, 4, "sfbk") != 0)
        return false;
    const int64_t end = 8 + static_cast<int64_t>(U32(riff, 4));
    // The preset data must come last (as it does in every soundfont) to be replaced.
    int64_t at = 12;
    std::string header(12, '\0');
    while (at + 12 <= end) {
        if (!file_.seekg(at) || !file_.read(header.data(), 12)) return false;
        const int64_t size = U32(header, 4);
        if (header.compare(0, 4, "LIST") == 0 && header.compare(8, 4, "pdta") == 0) {
            // Together with the loop condition, ending exactly at end means size is at least 4, so
            // size - 4 below is not negative. The 64 MiB limit bounds what is read into memory.
            if (at + 8 + size != end || size > (64 << 20)) return false;
            std::string data(static_cast<size_t>(size - 4), '\0');
            if (!file_.read(data.data(), size - 4)) return false;
            std::map<std::string, std::string> chunk;
            for (size_t c = 0; c + 8 <= data.size();) {
                const size_t length = U32(data, c + 4);
                if (length > data.size() - c - 8) return false;
                chunk[data.substr(c, 4)] = data.substr(c + 8, length);
                // RIFF pads chunks to an even length without counting the pad: a length of 5
                // advances by 14.
                c += 8 + length + (length & 1);
            }
            tail_ = CutPresets(chunk, programs);
            if (tail_.empty()) return false;
            kept_ = at;
            // The new head is as long as the old one, so offsets below kept_, the sample data's
            // among them, are the same as in the original file.
            head_ = riff;
            // RIFF's length leaves out its first eight bytes: 1000 bytes kept and a tail of 200
            // give 1192.
            PutU32(head_, 4, static_cast<uint32_t>(kept_ - 8 + tail_.size()));
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

bool SoundFontSubset::OpenWhole(const std::string& path) {
    file_.open(path, std::ios::binary | std::ios::ate);
    if (!file_) return false;
    // Opened at its end, the file tells its size here. With head_ and tail_ empty, Read then takes
    // all bytes from the file.
    kept_ = static_cast<int64_t>(file_.tellg());
    return kept_ >= 0;
}

bool SoundFontSubset::Read(void* buffer, int64_t count) {
    char* out = static_cast<char*>(buffer);
    const int64_t size = kept_ + static_cast<int64_t>(tail_.size());
    // A read past the end is refused whole, with pos_ unmoved, rather than cut short.
    if (count < 0 || pos_ < 0 || count > size - pos_) return false;
    // Each pass serves one of the three regions. With a 12-byte head, 20 bytes from position 5
    // come as 7 from head_ and then 13 from the file.
    while (count > 0) {
        int64_t n = 0;
        if (pos_ < static_cast<int64_t>(head_.size())) {
            n = std::min<int64_t>(count, static_cast<int64_t>(head_.size()) - pos_);
            std::memcpy(out, head_.data() + pos_, static_cast<size_t>(n));
        } else if (pos_ < kept_) {
            n = std::min<int64_t>(count, kept_ - pos_);
            // Seek moves pos_ alone, so the stream has to be placed before each read.
            if (!file_.seekg(pos_) || !file_.read(out, n)) return false;
        } else {
            n = count;
            std::memcpy(out, tail_.data() + (pos_ - kept_), static_cast<size_t>(n));
        }
        out += n;
        pos_ += n;
        count -= n;
    }
    return true;
}

// Positions count in the cut file, tail included. Any origin but SEEK_SET and SEEK_CUR counts from
// its end; the end itself is allowed, and a refused seek leaves pos_ as it was.
bool SoundFontSubset::Seek(int64_t offset, int origin) {
    const int64_t size = kept_ + static_cast<int64_t>(tail_.size());
    const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? pos_ : size;
    if (base + offset < 0 || base + offset > size) return false;
    pos_ = base + offset;
    return true;
}
