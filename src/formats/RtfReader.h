// A reader for the rich text that editors of the games' time wrote, into a Qt text document.
#pragma once

#include <string>

class QTextCursor;

// True when bytes start as rich text does ("{\rtf").
bool IsRtf(const std::string& bytes);

// Inserts the rich text in bytes at the cursor: character styles, sizes, fonts and colours
// from their tables, paragraph alignment, indents and bullets; 8-bit text in the code page
// of its font or of the document; table cells, nested ones too, as tabs and rows as
// paragraphs; footnotes numbered after the text. Hidden text, pictures, style sheets and
// other destinations are skipped. Unbalanced groups are tolerated. Gives false, and inserts
// nothing, when bytes are not rich text.
bool ReadRtf(const std::string& bytes, QTextCursor& cursor);
