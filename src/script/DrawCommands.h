// The drawing state and the drawing commands, painting into the room bitmap.
#pragma once

#include <cstdint>
#include <string>

#include "script/VariableClass.h"

// Declared only by name, since the functions below take it by reference; code that touches its
// members needs the full class.
class CInstance;

// These are single program-wide variables, not per instance: a value set by one piece of code
// stays in force for whatever reads it next.
extern int32_t DrawBrushColor;
extern int32_t DrawPenColor;
extern int32_t DrawFontColor;
extern int32_t DrawFontSize;
extern std::string DrawFontName;
extern int32_t DrawFontStyle;
extern int32_t DrawFontAlign;

void SetFontStyle(int32_t code);
void DrawLine(double x1, double y1, double x2, double y2);
void DrawEllipse(double x1, double y1, double x2, double y2);
void DrawRectangle(double x1, double y1, double x2, double y2);
void DrawRoundRect(double x1, double y1, double x2, double y2);
void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3);
// An RValue holds a number or a text, told apart by its Kind.
void DrawValueText(const RValue& value, double x, double y);
void DrawSubimage(CInstance& self, CInstance& other, int32_t object, double x, double y,
                  int32_t subimage);
void DrawImage(CInstance& self, CInstance& other, int32_t object, double x, double y);
