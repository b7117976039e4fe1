// A reader for the rich text that editors of the games' time wrote, into a Qt text document.
#include "formats/RtfReader.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "formats/RtfBuilder.h"
#include "formats/RtfCodePages.h"
#include "formats/RtfProperties.h"

namespace {

// Deeper groups share their parent's state, so a file of nothing but "{" stays small.
constexpr size_t kMaxDepth = 1000;

enum class Destination { Text, Skip, FontTable, ColorTable, Numbering, Footnote };

struct GroupState {
    Destination Dest = Destination::Text;
    RtfCharProps Chars;
    RtfParaProps Para;
    int Uc = 1;  // characters that stand in for each \u character
    bool Starred = false;
    bool NestedRow = false;  // in the properties of a nested table's row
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
        {"rdblquote", 0x201D}, {"line", 0x2028},   {"tab", u'\t'}};
    for (const auto& [name, ch] : kSpecial)
        if (name == word) return ch;
    return 0;
}

class Reader {
public:
    Reader(const std::string& bytes, QTextCursor& cursor, double pixelsPerInch)
        : data_(bytes), cursor_(cursor), builder_(cursor, pixelsPerInch, colors_) {}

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
    const GroupState& State() const { return stack_.back(); }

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
            // Nested table properties hold the nested row's definition and end; the rest of
            // them is nothing the player lays out.
            if (word == "nesttableprops") {
                state.NestedRow = true;
                return;
            }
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
        if (StartsDestination(word)) return;
        switch (state.Dest) {
            case Destination::FontTable:
                FontTableWord(word, param);
                return;
            case Destination::ColorTable:
                if (word == "red") red_ = std::clamp(param, 0, 255);
                if (word == "green") green_ = std::clamp(param, 0, 255);
                if (word == "blue") blue_ = std::clamp(param, 0, 255);
                if (word == "red" || word == "green" || word == "blue") colorGiven_ = true;
                return;
            case Destination::Numbering: {
                RtfParaProps& owner = stack_[std::min(numberingOwner_, stack_.size() - 1)].Para;
                if (word == "pnlvlblt") owner.List = QTextListFormat::ListDisc;
                if (word == "pndec") owner.List = QTextListFormat::ListDecimal;
                return;
            }
            default:
                break;
        }
        if (TableWord(word)) return;
        if (CharacterWord(state.Chars, word, hasParam, param)) return;
        if (ParagraphWord(state.Para, word, param)) return;
        if (!RowWord(builder_.Row(RowLevel()), word, param)) TextWord(word, param);
    }

    // Words that start a destination of their own.
    bool StartsDestination(std::string_view word) {
        GroupState& state = State();
        if (word == "fonttbl") {
            state.Dest = Destination::FontTable;
        } else if (word == "colortbl") {
            state.Dest = Destination::ColorTable;
            colors_.clear();
            ResetColorEntry();
        } else if (word == "pn") {
            state.Dest = Destination::Numbering;
            numberingOwner_ = OwnerIndex();
        } else if (IsSkippedDestination(word)) {
            state.Dest = Destination::Skip;
        } else if (word == "footnote") {
            // Its text is read at the end; a footnote inside a footnote is left out.
            state.Dest = inFootnotes_ ? Destination::Skip : Destination::Footnote;
            if (!inFootnotes_) {
                footnotes_.push_back(Footnote{pos_});
                footnoteDepth_ = stack_.size();
            }
        } else {
            return false;
        }
        return true;
    }

    void FontTableWord(std::string_view word, int param) {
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
    }

    // The table a row definition word is about: a nested one's comes in its properties.
    int RowLevel() const { return State().NestedRow ? std::max(2, State().Para.Level()) : 1; }
    int NestedLevel() const { return std::max(2, State().Para.Level()); }
    // Writers that leave out \intbl still put a row's text between \trowd and \row.
    int ParagraphLevel() const { return std::max(State().Para.Level(), inRow_ ? 1 : 0); }

    // The ends of cells and rows. A row that has no cells ends a paragraph; text after a row
    // is in a table again only when it says so.
    bool TableWord(std::string_view word) {
        RtfParaProps& para = State().Para;
        if (word == "trowd" && !State().NestedRow) {
            inRow_ = true;
            return false;
        }
        if (word == "cell" || word == "nestcell") {
            const int level = word == "cell" ? 1 : NestedLevel();
            Flush(level);
            builder_.EndCell(std::max(level, ParagraphLevel()), para);
        } else if (word == "row" || word == "nestrow") {
            Flush();
            if (!builder_.EndRow(word == "row" ? 1 : NestedLevel())) EndParagraph();
            para.Nesting = -1;
            if (word == "row") para.InTable = inRow_ = false;
        } else {
            return false;
        }
        return true;
    }

    void TextWord(std::string_view word, int param) {
        GroupState& state = State();
        if (word == "uc") {
            state.Uc = std::clamp(param, 0, 16);
        } else if (word == "u") {
            // A signed 16-bit code; anything else is not a character.
            if (param >= -32768 && param <= 65535)
                Append(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
            skip_ = state.Uc;
        } else if (word == "deff") {
            defaultFont_ = param;
        } else if (word == "deftab") {
            builder_.SetDefaultTab(param);
        } else if (word == "ansicpg") {
            if (param > 0) documentCodePage_ = param;
        } else if (DocumentCharset(word)) {
            documentCodePage_ = DocumentCharset(word);
        } else if (word == "chftn") {
            const size_t number = inFootnotes_ ? footnoteNumber_ : footnotes_.size() + 1;
            for (QChar ch : QString::number(number)) Append(ch);
        } else if (word == "par" || word == "sect" || word == "page") {
            EndParagraph();
        } else if (char16_t ch = SpecialCharacter(word)) {
            Append(QChar(ch));
        }
    }

    // The state a numbering group's settings belong to: the paragraph around the group.
    size_t OwnerIndex() const { return stack_.size() >= 2 ? stack_.size() - 2 : 0; }

    void SkipBinary(int count) {
        if (count > 0) pos_ += std::min<size_t>(static_cast<size_t>(count), data_.size() - pos_);
    }

    // The code page 8-bit text is written in here: the font's, else the document's.
    int CodePage() const {
        if (stack_.back().Dest == Destination::FontTable && fontCodePage_ > 0) return fontCodePage_;
        const int font = stack_.back().Chars.Font < 0 ? defaultFont_ : stack_.back().Chars.Font;
        auto found = fontCodePages_.find(font);
        return found != fontCodePages_.end() && found->second > 0 ? found->second
                                                                  : documentCodePage_;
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
        const QString text = decoders_.Decode(bytes_, bytesCodePage_);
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

    QTextCharFormat CharFormat(const RtfCharProps& chars) const {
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
        if (QColor color = ColorAt(colors_, chars.Color); color.isValid())
            format.setForeground(color);
        // A highlight is drawn over the shading.
        const int back = chars.Highlight > 0 ? chars.Highlight : chars.Shading;
        if (QColor color = ColorAt(colors_, back); back > 0 && color.isValid())
            format.setBackground(color);
        return format;
    }

    // A paragraph's text goes where its properties at its end put it, a cell's text at least
    // into a cell.
    void Flush(int atLeast = 0) {
        if (pending_.isEmpty()) return;
        builder_.Insert(pending_, CharFormat(pendingChars_), std::max(atLeast, ParagraphLevel()));
        pending_.clear();
    }

    void EndParagraph() {
        Flush();
        builder_.EndParagraph(ParagraphLevel(), State().Para, CharFormat(State().Chars));
    }

    void Finish() {
        if (stack_.empty()) return;
        Flush();
        builder_.Finish(State().Para);
        AppendFootnotes();
    }

    // Footnotes follow the text, a paragraph each, numbered as their marks are; one whose
    // text has no number mark of its own gets its number in front.
    void AppendFootnotes() {
        inFootnotes_ = true;
        for (size_t i = 0; i < footnotes_.size(); ++i) {
            const Footnote note = footnotes_[i];
            footnoteNumber_ = i + 1;
            builder_.StartNote();
            stack_.assign(1, GroupState{});
            excessDepth_ = 0;
            skip_ = 0;
            if (!note.HasMark)
                for (QChar ch : QString::number(footnoteNumber_) + u' ') Append(ch);
            pos_ = note.Start;
            Parse(note.End > note.Start ? note.End : data_.size());
            Flush();
            builder_.EndNote(State().Para);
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
    std::vector<QColor> colors_;  // before the builder, which reads it
    int defaultFont_ = 0;
    int fontIndex_ = -1;
    QString fontName_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorGiven_ = false;
    size_t numberingOwner_ = 0;
    int documentCodePage_ = kWesternCodePage;
    int fontCodePage_ = 0;  // of the font table entry being read; 0: the document's
    std::map<int, int> fontCodePages_;
    RtfDecoders decoders_;
    std::string bytes_;  // 8-bit text not decoded yet
    int bytesCodePage_ = kWesternCodePage;
    std::vector<Footnote> footnotes_;
    size_t footnoteDepth_ = 0;  // of the footnote group being passed over
    bool inFootnotes_ = false;
    size_t footnoteNumber_ = 0;
    QString pending_;
    RtfCharProps pendingChars_;
    bool inRow_ = false;  // between an outer row's \trowd and its \row
    RtfBuilder builder_;
};

}  // namespace

bool IsRtf(const std::string& bytes) {
    return bytes.rfind("{\\rtf", 0) == 0;
}

bool ReadRtf(const std::string& bytes, QTextCursor& cursor, double pixelsPerInch) {
    if (!IsRtf(bytes)) return false;
    Reader(bytes, cursor, pixelsPerInch).Run();
    return true;
}
