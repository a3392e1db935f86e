#pragma once

#include <string>

#include "Painter.h"

namespace Vesk::art {

// Pictures shared by several textures and skeletons.
void DrawIngredient(Painter& p, int kind, double cx, double cy, double r);
void DrawJar(Painter& p, double cx, double cy, double r, Color jam);
void DrawMedal(Painter& p, double cx, double cy, double r, Color metal, int emblem);
void DrawButton(Painter& p, double x, double y, double w, double h, Color c);
void DrawDigit(Painter& p, const std::string& text, double cx, double cy, double size, Color c);
void DrawBasket(Painter& p, double cx, double cy, double s);
// The basket's handle, and its body from the rim down (`ribs`: the upright wicker strands).
void DrawBasketHandle(Painter& p, double cx, double cy, double s);
void DrawBasketBody(Painter& p, double cx, double cy, double s, bool ribs);
void DrawPole(Painter& p, double cx, double top, double bottom, Color stripe);
void DrawScene(Painter& p, double x, double y, double w, double h, int theme, bool landmark = true);

}  // namespace Vesk::art
