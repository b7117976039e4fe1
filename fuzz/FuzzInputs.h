// What each fuzz target does with one input. The regression test replays saved inputs
// through the same functions, so a fixed finding stays fixed.
#pragma once

#include <cstddef>
#include <cstdint>

// The game files read through the text-file reader: the first byte picks objects, rooms,
// sounds, iodata, values or scores, the rest is the file.
void LoaderInput(const uint8_t* data, size_t size);
// The picture decoders through the sprite loader or the background loader: the first
// byte picks GIF, BMP or icon (its value modulo 3) and the loader (the next bit of its
// value divided by 3: 0 sprite, 1 background), the rest is the file.
void PictureInput(const uint8_t* data, size_t size);
// The rich-text reader of the game information window.
void RtfInput(const uint8_t* data, size_t size);
// The scanner and the interpreter: the input is code, run once as a statement and once as
// an expression, with self and other instances of one object. Code with loops is left
// out: a loop may rightly run for as long as its code says.
void ScriptInput(const uint8_t* data, size_t size);
// The save-state reader, for a game of one object and one room: the first byte picks a whole
// state file (its header checked against the game's fingerprint) or a snapshot alone (the
// part behind the header); a state that reads is then made the play.
void StateInput(const uint8_t* data, size_t size);
