// A reader for the rich text that editors of the games' time wrote, into a Qt text document.
#include "formats/RtfReader.h"

#include <QColor>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextListFormat>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Deeper groups share their parent's state, so a file of nothing but "{" stays small.
constexpr size_t kMaxDepth = 1000;
// Twips (1/1440 inch) to pixels on a 96-DPI screen.
constexpr double kTwipsPerPixel = 15.0;

enum class Destination { Text, Skip, FontTable, ColorTable, Numbering, Footnote };

// Text written on a Western system, and what an unknown code page falls back to.
constexpr int kWesternCodePage = 1252;

struct CharProps {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    int Font = -1;  // -1: the document's default font
    int HalfPoints = 24;
    int Color = 0;
    bool Hidden = false;
    QTextCharFormat::VerticalAlignment Vertical = QTextCharFormat::AlignNormal;
    bool operator==(const CharProps&) const = default;
};

struct ParaProps {
    Qt::Alignment Align = Qt::AlignLeft;
    int LeftTwips = 0;
    int RightTwips = 0;
    int FirstTwips = 0;
    int BeforeTwips = 0;
    int AfterTwips = 0;
    QTextListFormat::Style List = QTextListFormat::ListStyleUndefined;
};

struct GroupState {
    Destination Dest = Destination::Text;
    CharProps Chars;
    ParaProps Para;
    int Uc = 1;  // characters that stand in for each \u character
    bool Starred = false;
};

// Destinations whose contents the player has no use for.
bool IsSkippedDestination(std::string_view word) {
    static const std::string_view kSkipped[] = {
        "annotation", "atnauthor", "atnid",        "author",
        "bkmkend",    "bkmkstart", "buptim",       "colorschememapping",
        "comment",    "creatim",   "datastore",    "doccomm",
        "filetbl",    "fldinst",   "footer",       "footerf",
        "footerl",    "footerr",   "ftnsep",       "generator",
        "header",     "headerf",   "headerl",      "headerr",
        "info",       "keywords",  "latentstyles", "listoverridetable",
        "listtable",  "mmathPr",   "nonshppict",   "object",
        "operator",   "pgdsctbl",  "pict",         "pntext",
        "pntxta",     "pntxtb",    "printim",      "private",
        "revtbl",     "revtim",    "rsidtbl",      "shppict",
        "stylesheet", "subject",   "tc",           "template",
        "themedata",  "title",     "txe",          "userprops",
        "xe",         "xmlnstbl",  "ftnsepc",      "ftncn",
        "aftnsep",    "aftnsepc",  "aftncn",       "nonesttables"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Single characters named by a control word.
char16_t SpecialCharacter(std::string_view word) {
    static const std::pair<std::string_view, char16_t> kSpecial[] = {
        {"bullet", 0x2022},    {"emdash", 0x2014}, {"endash", 0x2013}, {"emspace", 0x2003},
        {"enspace", 0x2002},   {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C},
        {"rdblquote", 0x201D}, {"line", 0x2028},   {"tab", u'\t'},     {"cell", u'\t'},
        {"nestcell", u'\t'}};
    for (const auto& [name, ch] : kSpecial)
        if (name == word) return ch;
    return 0;
}

// The code page a font's character set stands for; 0 for the document's own.
int CharsetCodePage(int charset) {
    static const std::pair<int, int> kCharsets[] = {
        {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {134, 936},
        {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
        {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850}};
    for (const auto& [set, codePage] : kCharsets)
        if (set == charset) return codePage;
    return 0;
}

class Reader {
public:
    Reader(const std::string& bytes, QTextCursor& cursor) : data_(bytes), cursor_(cursor) {}

    void Run() {
        // Outside an edit block every insertion lays out its whole paragraph again to place
        // the cursor: quadratic in a long paragraph of many styled pieces.
        cursor_.beginEditBlock();
        Parse(data_.size());
        Finish();
        cursor_.endEditBlock();
    }

private:
    struct Footnote {
        size_t Start = 0;  // just after \footnote
        size_t End = 0;    // at the group's closing brace
        bool HasMark = false;
    };

    GroupState& State() { return stack_.back(); }

    // Reads up to end, or until the outermost group closes.
    void Parse(size_t end) {
        while (pos_ < end) {
            char c = data_[pos_++];
            if (c == '{') {
                OpenGroup();
            } else if (c == '}') {
                if (!CloseGroup()) break;
            } else if (c == '\\') {
                ControlSequence();
            } else if (c != '\r' && c != '\n' && !stack_.empty()) {
                TextByte(static_cast<uint8_t>(c));
            }
        }
        FlushBytes();
    }

    void OpenGroup() {
        FlushBytes();
        skip_ = 0;
        if (stack_.size() >= kMaxDepth) {
            ++excessDepth_;
            return;
        }
        GroupState next = stack_.empty() ? GroupState{} : State();
        next.Starred = false;
        stack_.push_back(next);
    }

    // False when the outermost group has closed: the document ends there.
    bool CloseGroup() {
        FlushBytes();
        skip_ = 0;
        if (excessDepth_ > 0) {
            --excessDepth_;
            return true;
        }
        if (stack_.empty()) return false;
        if (State().Dest == Destination::FontTable && fontIndex_ >= 0) EndFontEntry();
        if (State().Dest == Destination::Footnote && stack_.size() == footnoteDepth_)
            footnotes_.back().End = pos_ - 1;
        // The outer group stays: its state formats the last paragraph.
        if (stack_.size() == 1) return false;
        stack_.pop_back();
        return true;
    }

    void ControlSequence() {
        if (pos_ >= data_.size()) return;
        char c = data_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        size_t start = pos_;
        while (pos_ < data_.size() && IsLetter(data_[pos_]) && pos_ - start < 32) ++pos_;
        std::string_view word(data_.data() + start, pos_ - start);
        bool hasParam = false;
        bool negative = false;
        int64_t param = 0;
        if (pos_ < data_.size() && data_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < data_.size() && IsDigit(data_[pos_])) {
            hasParam = true;
            param = std::min<int64_t>(param * 10 + (data_[pos_] - '0'), INT32_MAX);
            ++pos_;
        }
        if (negative) param = -param;
        if (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
        if (stack_.empty()) return;
        ControlWord(word, hasParam, static_cast<int>(param));
    }

    void ControlSymbol(char c) {
        if (stack_.empty()) return;
        if (c == '\'') {
            int hi = pos_ < data_.size() ? HexValue(data_[pos_]) : -1;
            int lo = pos_ + 1 < data_.size() ? HexValue(data_[pos_ + 1]) : -1;
            if (hi < 0 || lo < 0) return;
            pos_ += 2;
            TextByte(static_cast<uint8_t>(hi * 16 + lo));
            return;
        }
        FlushBytes();
        if (c == '*') {
            State().Starred = true;
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (c) {
            case '~':
                Append(QChar(0x00A0));
                break;
            case '-':
                Append(QChar(0x00AD));
                break;
            case '_':
                Append(QChar(0x2011));
                break;
            case '{':
            case '}':
            case '\\':
                TextChar(QChar(c));
                break;
            case '\r':
            case '\n':
                if (State().Dest == Destination::Text) EndParagraph();
                break;
            default:
                break;
        }
    }

    void ControlWord(std::string_view word, bool hasParam, int param) {
        FlushBytes();
        GroupState& state = State();
        if (state.Dest == Destination::Skip || state.Dest == Destination::Footnote) {
            if (word == "bin") SkipBinary(param);
            if (word == "chftn" && state.Dest == Destination::Footnote)
                footnotes_.back().HasMark = true;
            return;
        }
        if (state.Starred) {
            state.Starred = false;
            // Nested table properties hold the nested row's end; the rest of them is
            // nothing the player lays out.
            if (word == "nesttableprops") return;
            state.Dest = word == "pn" ? Destination::Numbering : Destination::Skip;
            if (state.Dest == Destination::Numbering) numberingOwner_ = OwnerIndex();
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (word == "bin") {
            SkipBinary(param);
            return;
        }
        if (word == "fonttbl") {
            state.Dest = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            state.Dest = Destination::ColorTable;
            colors_.clear();
            ResetColorEntry();
            return;
        }
        if (word == "pn") {
            state.Dest = Destination::Numbering;
            numberingOwner_ = OwnerIndex();
            return;
        }
        if (IsSkippedDestination(word)) {
            state.Dest = Destination::Skip;
            return;
        }
        if (word == "footnote") {
            // Its text is read at the end; a footnote inside a footnote is left out.
            state.Dest = inFootnotes_ ? Destination::Skip : Destination::Footnote;
            if (!inFootnotes_) {
                footnotes_.push_back(Footnote{pos_});
                footnoteDepth_ = stack_.size();
            }
            return;
        }
        switch (state.Dest) {
            case Destination::FontTable:
                if (word == "f") {
                    if (fontIndex_ >= 0) EndFontEntry();
                    fontIndex_ = param;
                    fontName_.clear();
                    fontCodePage_ = 0;
                } else if (word == "fcharset" && fontCodePage_ == 0) {
                    fontCodePage_ = CharsetCodePage(param);
                } else if (word == "cpg") {
                    fontCodePage_ = param;
                }
                return;
            case Destination::ColorTable:
                if (word == "red") red_ = std::clamp(param, 0, 255);
                if (word == "green") green_ = std::clamp(param, 0, 255);
                if (word == "blue") blue_ = std::clamp(param, 0, 255);
                if (word == "red" || word == "green" || word == "blue") colorGiven_ = true;
                return;
            case Destination::Numbering: {
                ParaProps& owner = stack_[std::min(numberingOwner_, stack_.size() - 1)].Para;
                if (word == "pnlvlblt") owner.List = QTextListFormat::ListDisc;
                if (word == "pndec") owner.List = QTextListFormat::ListDecimal;
                return;
            }
            default:
                break;
        }
        if (CharacterWord(state.Chars, word, hasParam, param)) return;
        if (ParagraphWord(state.Para, word, param)) return;
        if (word == "uc") {
            state.Uc = std::clamp(param, 0, 16);
        } else if (word == "u") {
            // A signed 16-bit code; anything else is not a character.
            if (param >= -32768 && param <= 65535)
                Append(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
            skip_ = state.Uc;
        } else if (word == "deff") {
            defaultFont_ = param;
        } else if (word == "ansicpg") {
            if (param > 0) documentCodePage_ = param;
        } else if (DocumentCharset(word)) {
            documentCodePage_ = DocumentCharset(word);
        } else if (word == "chftn") {
            const size_t number = inFootnotes_ ? footnoteNumber_ : footnotes_.size() + 1;
            for (QChar ch : QString::number(number)) Append(ch);
        } else if (word == "par" || word == "sect" || word == "page" || word == "row" ||
                   word == "nestrow") {
            EndParagraph();
        } else if (char16_t ch = SpecialCharacter(word)) {
            Append(QChar(ch));
        }
    }

    static bool CharacterWord(CharProps& chars, std::string_view word, bool hasParam, int param) {
        bool on = !hasParam || param != 0;
        if (word == "plain")
            chars = CharProps{};
        else if (word == "b")
            chars.Bold = on;
        else if (word == "i")
            chars.Italic = on;
        else if (word == "ul")
            chars.Underline = on;
        else if (word == "ulnone")
            chars.Underline = false;
        else if (word == "strike")
            chars.Strike = on;
        else if (word == "fs")
            chars.HalfPoints = param > 0 ? std::min(param, 3276) : 24;
        else if (word == "f")
            chars.Font = param;
        else if (word == "cf")
            chars.Color = param;
        else if (word == "v")
            chars.Hidden = on;
        else if (word == "super")
            chars.Vertical = QTextCharFormat::AlignSuperScript;
        else if (word == "sub")
            chars.Vertical = QTextCharFormat::AlignSubScript;
        else if (word == "nosupersub")
            chars.Vertical = QTextCharFormat::AlignNormal;
        else
            return false;
        return true;
    }

    static bool ParagraphWord(ParaProps& para, std::string_view word, int param) {
        if (word == "pard")
            para = ParaProps{};
        else if (word == "ql")
            para.Align = Qt::AlignLeft;
        else if (word == "qc")
            para.Align = Qt::AlignHCenter;
        else if (word == "qr")
            para.Align = Qt::AlignRight;
        else if (word == "qj")
            para.Align = Qt::AlignJustify;
        else if (word == "li")
            para.LeftTwips = param;
        else if (word == "ri")
            para.RightTwips = param;
        else if (word == "fi")
            para.FirstTwips = param;
        else if (word == "sb")
            para.BeforeTwips = param;
        else if (word == "sa")
            para.AfterTwips = param;
        else
            return false;
        return true;
    }

    // The state a numbering group's settings belong to: the paragraph around the group.
    size_t OwnerIndex() const { return stack_.size() >= 2 ? stack_.size() - 2 : 0; }

    void SkipBinary(int count) {
        if (count > 0) pos_ += std::min<size_t>(static_cast<size_t>(count), data_.size() - pos_);
    }

    // The code pages of the document's character set words.
    static int DocumentCharset(std::string_view word) {
        if (word == "ansi") return kWesternCodePage;
        if (word == "mac") return 10000;
        if (word == "pc") return 437;
        if (word == "pca") return 850;
        return 0;
    }

    // The code page 8-bit text is written in here: the font's, else the document's.
    int CodePage() const {
        if (stack_.back().Dest == Destination::FontTable && fontCodePage_ > 0) return fontCodePage_;
        const int font = stack_.back().Chars.Font < 0 ? defaultFont_ : stack_.back().Chars.Font;
        auto found = fontCodePages_.find(font);
        return found != fontCodePages_.end() && found->second > 0 ? found->second
                                                                  : documentCodePage_;
    }

    QStringDecoder& Decoder(int codePage) {
        // Windows code pages are 16-bit numbers; anything else is unknown.
        if (codePage <= 0 || codePage > 0xFFFF) codePage = kWesternCodePage;
        auto known = usable_.find(codePage);
        if (known == usable_.end()) known = usable_.emplace(codePage, OpenDecoder(codePage)).first;
        return decoders_.at(known->second);
    }

    // Opens the decoder of codePage where Qt has one, else the Western one; gives the code
    // page it decodes.
    int OpenDecoder(int codePage) {
        // A lead byte cut off by a control word must not swallow what follows it.
        constexpr auto stateless = QStringConverter::Flag::Stateless;
        for (const char* prefix : {"windows-", "cp"}) {
            QStringDecoder decoder((prefix + std::to_string(codePage)).c_str(), stateless);
            if (decoder.isValid()) {
                decoders_.emplace(codePage, std::move(decoder));
                return codePage;
            }
        }
        decoders_.try_emplace(kWesternCodePage, "windows-1252", stateless);
        return kWesternCodePage;
    }

    // One byte of 8-bit text, raw or as \'hh: bytes in a row are decoded together, as a
    // double-byte code page needs.
    void TextByte(uint8_t byte) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        const Destination dest = State().Dest;
        if (dest != Destination::Text && dest != Destination::FontTable &&
            dest != Destination::ColorTable)
            return;
        const int codePage = CodePage();
        if (!bytes_.empty() && codePage != bytesCodePage_) FlushBytes();
        bytesCodePage_ = codePage;
        bytes_.push_back(static_cast<char>(byte));
    }

    void FlushBytes() {
        if (bytes_.empty()) return;
        const QString text = Decoder(bytesCodePage_)(
            QByteArrayView(bytes_.data(), static_cast<qsizetype>(bytes_.size())));
        bytes_.clear();
        for (QChar ch : text) Put(ch);
    }

    // One character of text written as a control symbol.
    void TextChar(QChar ch) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        Put(ch);
    }

    void Put(QChar ch) {
        switch (State().Dest) {
            case Destination::FontTable:
                if (ch == u';')
                    EndFontEntry();
                else
                    fontName_ += ch;
                break;
            case Destination::ColorTable:
                if (ch == u';') {
                    colors_.push_back(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
                    ResetColorEntry();
                }
                break;
            case Destination::Text:
                if (ch.unicode() >= 0x20 || ch == u'\t') Append(ch);
                break;
            default:
                break;
        }
    }

    void Append(QChar ch) {
        if (State().Dest != Destination::Text) {
            if (State().Dest == Destination::FontTable) fontName_ += ch;
            return;
        }
        if (State().Chars.Hidden) return;
        if (!pending_.isEmpty() && !(State().Chars == pendingChars_)) Flush();
        pendingChars_ = State().Chars;
        pending_ += ch;
    }

    void EndFontEntry() {
        if (fontIndex_ >= 0) {
            fonts_[fontIndex_] = fontName_.trimmed();
            fontCodePages_[fontIndex_] = fontCodePage_;
        }
        fontIndex_ = -1;
        fontName_.clear();
        fontCodePage_ = 0;
    }

    void ResetColorEntry() {
        red_ = green_ = blue_ = 0;
        colorGiven_ = false;
    }

    QTextCharFormat CharFormat(const CharProps& chars) const {
        QTextCharFormat format;
        auto font = fonts_.find(chars.Font < 0 ? defaultFont_ : chars.Font);
        if (font != fonts_.end() && !font->second.isEmpty())
            format.setFontFamilies(QStringList{font->second});
        format.setFontPointSize(chars.HalfPoints / 2.0);
        format.setFontWeight(chars.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(chars.Italic);
        format.setFontUnderline(chars.Underline);
        format.setFontStrikeOut(chars.Strike);
        format.setVerticalAlignment(chars.Vertical);
        if (chars.Color >= 0 && static_cast<size_t>(chars.Color) < colors_.size() &&
            colors_[chars.Color].isValid())
            format.setForeground(colors_[chars.Color]);
        return format;
    }

    void Flush() {
        if (pending_.isEmpty()) return;
        cursor_.insertText(pending_, CharFormat(pendingChars_));
        pending_.clear();
        blockHasText_ = true;
    }

    void EndParagraph() {
        Flush();
        ApplyParagraph(State().Para);
        cursor_.setBlockCharFormat(CharFormat(State().Chars));
        cursor_.insertBlock();
        blockHasText_ = false;
    }

    void ApplyParagraph(const ParaProps& para) {
        QTextBlockFormat format;
        format.setAlignment(para.Align);
        format.setRightMargin(para.RightTwips / kTwipsPerPixel);
        format.setTopMargin(para.BeforeTwips / kTwipsPerPixel);
        format.setBottomMargin(para.AfterTwips / kTwipsPerPixel);
        bool listed = para.List != QTextListFormat::ListStyleUndefined;
        if (!listed) {
            format.setLeftMargin(std::max(0.0, para.LeftTwips / kTwipsPerPixel));
            format.setTextIndent(para.FirstTwips / kTwipsPerPixel);
        }
        QTextBlock block = cursor_.block();
        if (QTextList* old = block.textList()) old->remove(block);
        cursor_.setBlockFormat(format);
        if (!listed) {
            list_ = nullptr;
        } else if (list_ && list_->format().style() == para.List) {
            list_->add(cursor_.block());
        } else {
            list_ = cursor_.createList(para.List);
        }
    }

    void Finish() {
        if (stack_.empty()) return;
        Flush();
        // The paragraph after the last \par is what the editor adds at the end: keep it plain
        // unless text follows, so that a closing list gets no empty bullet.
        if (blockHasText_) {
            ApplyParagraph(State().Para);
        } else {
            ParaProps plain;
            plain.Align = State().Para.Align;
            ApplyParagraph(plain);
        }
        AppendFootnotes();
    }

    // Footnotes follow the text, a paragraph each, numbered as their marks are; one whose
    // text has no number mark of its own gets its number in front.
    void AppendFootnotes() {
        inFootnotes_ = true;
        for (size_t i = 0; i < footnotes_.size(); ++i) {
            const Footnote note = footnotes_[i];
            footnoteNumber_ = i + 1;
            if (blockHasText_) {
                cursor_.insertBlock();
                blockHasText_ = false;
            }
            stack_.assign(1, GroupState{});
            excessDepth_ = 0;
            skip_ = 0;
            if (!note.HasMark)
                for (QChar ch : QString::number(footnoteNumber_) + u' ') Append(ch);
            pos_ = note.Start;
            Parse(note.End > note.Start ? note.End : data_.size());
            Flush();
            ApplyParagraph(State().Para);
        }
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    const std::string& data_;
    size_t pos_ = 0;
    QTextCursor& cursor_;
    std::vector<GroupState> stack_;
    size_t excessDepth_ = 0;
    int skip_ = 0;  // characters still to drop after a \u character
    std::map<int, QString> fonts_;
    int defaultFont_ = 0;
    int fontIndex_ = -1;
    QString fontName_;
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorGiven_ = false;
    size_t numberingOwner_ = 0;
    int documentCodePage_ = kWesternCodePage;
    int fontCodePage_ = 0;  // of the font table entry being read; 0: the document's
    std::map<int, int> fontCodePages_;
    std::map<int, QStringDecoder> decoders_;  // by the code page they decode
    std::map<int, int> usable_;               // code pages asked for, and what decodes them
    std::string bytes_;                       // 8-bit text not decoded yet
    int bytesCodePage_ = kWesternCodePage;
    std::vector<Footnote> footnotes_;
    size_t footnoteDepth_ = 0;  // of the footnote group being passed over
    bool inFootnotes_ = false;
    size_t footnoteNumber_ = 0;
    QString pending_;
    CharProps pendingChars_;
    bool blockHasText_ = false;
    // Qt deletes a list when its last block leaves it.
    QPointer<QTextList> list_;
};

}  // namespace

bool IsRtf(const std::string& bytes) {
    return bytes.rfind("{\\rtf", 0) == 0;
}

bool ReadRtf(const std::string& bytes, QTextCursor& cursor) {
    if (!IsRtf(bytes)) return false;
    Reader(bytes, cursor).Run();
    return true;
}
