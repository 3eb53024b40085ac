#pragma once
#include <cstdint>
#include <memory>

#include "GADict.h"
#include "GADoc.h"
#include "GGeometry.h"
#include "GString.h"

class GODocument;
class GOContentObject;
class GOPage;
class GmProfile;
class GrAnnotatedReportItems;
class GrAnnotatedReportSettings;

// The summary note of an annotated report: a text annotation near the top left corner
// of page 1 that sums up the preflight result, with its popup.
namespace GrAnnotatedReportSupport {

// The counts phrase ("1 critical failure, 3 errors, …", or "no errors or warnings").
void FormatSummaryCounts(const GrAnnotatedReportItems& items, GString& text);
// Appends the singular or plural text of a count above 0, after ", " when text is not empty.
void AppendCountPhrase(GString& text, int32_t count, int32_t singularID, int32_t pluralID);
// The note's text: result, processed file, preflight line and the reporting application.
// profile may be null; processed may be invalid (no file line then).
GString FormatSummaryText(const GrAnnotatedReportItems& items, const GmProfile* profile, const GADoc& processed);

// Builds the text, places note and popup on page 1 of the copy and adds them.
void AddSummaryAnnotation(GODocument& copy, const GrAnnotatedReportSettings& settings,
                          const GrAnnotatedReportItems& items, const GmProfile* profile, const GADoc& processed);
// Makes both annotations (the note first) and adds them to page 1; icon may be null.
void AddSummaryNote(GODocument& copy, const GrAnnotatedReportSettings& settings, const GString& text,
                    const GRect& noteRect, const GRect& popupRect, std::unique_ptr<GOContentObject> icon);
// An appearance dictionary whose /N and /D are a form that draws the icon in the rectangle.
GADict CreateIconAppearance(GODocument& copy, const GRect& noteRect, std::unique_ptr<GOContentObject> icon);
// A length divided by the page's UserUnit when it has one other than 1.
double ScaleByUserUnit(const GOPage& page, double length);

}  // namespace GrAnnotatedReportSupport
