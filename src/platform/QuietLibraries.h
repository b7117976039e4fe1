// What the libraries under the player would print on their own, kept off stderr: a player
// reads the player's own one line instead.
#pragma once

#include <string>

// ALSA prints every step of looking for a sound card that is not there, before SDL gives
// up with the one reason the player reports. From here on ALSA reports nothing.
void SilenceAlsaReports();
// Qt notes on stderr that XDG_RUNTIME_DIR is not set and then uses a private folder in the
// temporary folder. When it is not set, this sets it to such a folder (made when missing,
// and only when it is ours and closed to others); gives the folder set, or "".
std::string ProvideRuntimeFolder();
// Both, before SDL opens its audio and before Qt starts.
void QuietLibraries();
