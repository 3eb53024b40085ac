#pragma once
#include <memory>

#include "GOColor.h"
#include "GOContent.h"
#include "GOPath.h"

// Appends a rectangle filled in a colour to a content.
inline void AppendFilledRect(GOContent& content, const GOColorSpec& color, double x, double y, double w, double h) {
    GOGraphicState state;
    state.SetFillColor(color);
    auto path = std::make_unique<GOPath>(state);
    GOSubPath rect;
    rect.SetRect(x, y, w, h);
    path->AddSubPath(rect);
    path->SetFillType(GOPath::eNonZero);
    content.Append(std::move(path));
}
