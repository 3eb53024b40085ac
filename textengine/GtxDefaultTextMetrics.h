// Size, spacing and line height of new text where no text exists yet, and the optional
// callback that makes new text objects. One process-wide record, made on first use.
#pragma once

#include <functional>
#include <memory>

#include "GGeometry.h"
#include "GString.h"

class GOText;

// Makes a new text object showing `text`; `context` is the page (or the place) where the text
// is to go. Returns none when it cannot.
using GtxTextFactory = std::function<std::unique_ptr<GOText>(const GString& text, void* context)>;

// 1.1: the line height as a factor of the font size.
double GetLineSpacingFactor();

// Stores the factory (an empty one removes it); the next query measures its text.
void SetTextFactory(GtxTextFactory factory);
bool HasTextFactory();
// A new text from the factory; none without a factory.
std::unique_ptr<GOText> CreateText(const GString& text, void* context);

// The defaults of new text measured in the space of `matrix` (the edit text's text matrix).
double GetDefaultFontSize(const GMatrix& matrix);
double GetDefaultMSize(const GMatrix& matrix);
double GetDefaultLeading(const GMatrix& matrix);
double GetDefaultCharacterSpacing(const GMatrix& matrix);
double GetDefaultWordSpacing(const GMatrix& matrix);

// A horizontal (x, 0) or vertical (0, y) page length measured in the space of `matrix`.
double MeasureHorizontalThrough(const GMatrix& matrix, double x);
double MeasureVerticalThrough(const GMatrix& matrix, double y);

// Forgets the record; the next query makes it again.
void DeleteDefaultTextMetrics();
