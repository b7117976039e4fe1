// Short notices for the player (where saves go, a screenshot written, the volume): one line
// on stderr, and on screen wherever the window shows them.
#pragma once

#include <functional>
#include <string>

// Writes "kessary: text" on stderr and hands text to the sink, if one is set.
void Notice(const std::string& text);
// Where notices are shown on screen (nullptr: nowhere). GUI thread only.
void SetNoticeSink(std::function<void(const std::string&)> sink);
