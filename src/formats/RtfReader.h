// A reader for the rich text that editors of the games' time wrote, into a Qt text document.
#pragma once

#include <string>

class QTextCursor;

// True when bytes start as rich text does ("{\rtf").
bool IsRtf(const std::string& bytes);

// Inserts the rich text in bytes at the cursor: character styles, sizes, fonts, colours and
// backgrounds from their tables, paragraph alignment, indents, tab stops and bullets; 8-bit
// text in the code page of its font or of the document; tables, nested ones too, with their
// cells' edges, gaps and borders; footnotes numbered after the text. Lengths are laid out at
// pixelsPerInch, and the document's default tab stop becomes the text's. Hidden text,
// pictures, style sheets and other destinations are skipped. Unbalanced groups are
// tolerated. Gives false, and inserts nothing, when bytes are not rich text.
bool ReadRtf(const std::string& bytes, QTextCursor& cursor, double pixelsPerInch = 96);
