// Conversion of the games' 8-bit Windows-1252 texts to and from Qt's strings.
#pragma once

#include <QString>
#include <string>

QString FromWin1252(const std::string& bytes);
// Characters Windows-1252 cannot hold become "?", as on the original system.
std::string ToWin1252(const QString& text);
// A file or folder name as the system gave it, as a window shows it (see ShownName).
QString ShownNameText(const std::string& name);
