// The player's own icon for its windows, from the icon theme folders of an installed player
// or, in a build folder, from the source tree's icons linked beside the program.
#pragma once

#include <QIcon>
#include <string>

// exeFolder: the program's folder, ending in '/'. Every PNG size found of the first place
// that has any; a null icon when neither has one.
QIcon PlayerIcon(const std::string& exeFolder);
