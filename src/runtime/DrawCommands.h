// The drawing state and the drawing commands, painting into the room bitmap.
#pragma once

#include <cstdint>
#include <string>

#include "lang/Values.h"

class CImage;
class CInstance;

void SetFontStyle(int32_t code);
void DrawLine(double x1, double y1, double x2, double y2);
void DrawEllipse(double x1, double y1, double x2, double y2);
void DrawRectangle(double x1, double y1, double x2, double y2);
void DrawRoundRect(double x1, double y1, double x2, double y2);
void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3);
void DrawValueText(const RValue& value, double x, double y);
// Which of count subimages (count > 0) a subimage number names: numbers wrap round, and a
// negative one names none (-1).
inline int SubimageIndex(int count, int32_t subimage) {
    const int index = subimage % count;
    return index < 0 ? -1 : index;
}
// The sprite DrawSubimage draws, and which of its subimages; nullptr when it draws none.
const CImage* SpriteToDraw(CInstance& self, CInstance& other, int32_t object, int32_t subimage,
                           int& index);
void DrawSubimage(CInstance& self, CInstance& other, int32_t object, double x, double y,
                  int32_t subimage);
void DrawImage(CInstance& self, CInstance& other, int32_t object, double x, double y);
