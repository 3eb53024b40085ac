// The preflight results chapter of the PDF report: the findings that matter to the user,
// in runs of one kind (critical failures, errors, non-critical failures, warnings,
// signed-off items, fixes), each run opened by a coloured sub-title with a large icon,
// each finding one block of text with its object link, help link and severity icon.
#include "GOContent.h"
#include "GOPage.h"
#include "GStringPool.h"
#include "GrPDFReportGenerator.h"
#include "GrPDFReportLayout.h"
#include "GrPDFReportLayoutSettings.h"
#include "GrReportItem.h"
#include "GrWarningLevel.h"

namespace {

// What each section shows: its sub-title text (0: the errors rule), its colour among the
// layout's sub-title colours and its large icon.
struct SectionLook {
    int32_t title;
    int32_t color;
    int32_t icon;
};
// Sub-title colours of the layout, in its order.
enum SubTitleColor : int32_t { kColorError = 0, kColorWarning, kColorFix, kColorSignOff, kColorFailure, kColorNeutral };

const SectionLook kSections[] = {
    {0, kColorError, GrPDFReportGenerator::kIconErrorBig},          // errors
    {45016, kColorWarning, GrPDFReportGenerator::kIconWarningBig},  // warnings
    {45017, kColorFix, GrPDFReportGenerator::kIconFixBig},          // fixes
    {45022, kColorSignOff, GrPDFReportGenerator::kIconSignOffBig},  // signed-off items
    {45020, kColorWarning, GrPDFReportGenerator::kIconWarningBig},  // non-critical failures
    {45021, kColorFailure, GrPDFReportGenerator::kIconFailureBig},  // critical failures
};

GString ReportText(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

// Position i of the chapter's columns; the body's edges stand in for positions the layout
// does not give (icons at the left edge, text across the body).
double Position(const std::vector<double>& columns, size_t i, double fallback) {
    return i < columns.size() ? columns[i] : fallback;
}

}  // namespace

void GrPDFReportGenerator::EnterPreflightChapter() {
    if (fCurrentChapter == kChapterPreflight) return;
    fCurrentChapter = kChapterPreflight;
    WritePendingChapters(kChapterPreflight);
    BeginChapter(false);
}

void GrPDFReportGenerator::WritePreflightChapterItem(const GrReportItem& item, int32_t category) {
    if (!IsChapterIncluded(kChapterPreflight)) return;
    const GrWarningLevel::Type level = item.GetWarningLevel()->GetType();
    const bool error = level == GrWarningLevel::eError, warning = level == GrWarningLevel::eWarning;
    int32_t section = fCurrentSection;
    if (category == GrReportCategory::eFix) {
        section = kSectionFixes;
    } else if (category == GrReportCategory::eCheck) {
        // Check results of other levels are written under whatever section is open.
        if (error || warning) section = error ? kSectionErrors : kSectionWarnings;
    } else if (category == GrReportCategory::eAnticipatedFailure) {
        section = kSectionCriticalFailures;
    } else if (category == GrReportCategory::eFailure) {
        if (!error && !warning) return;  // a failure of no weight is not listed
        section = error ? kSectionCriticalFailures : kSectionNonCriticalFailures;
    } else if (category == GrReportCategory::eSignOff) {
        section = GetSettings().useSignOffCategory ? kSectionSignOffs : kSectionWarnings;
    } else {
        return;
    }
    EnterPreflightChapter();
    if (section != fCurrentSection) {
        fCurrentSection = section;
        WritePreflightSectionTitle(section);
    }
    WritePreflightItem(item, category);
}

GString GrPDFReportGenerator::GetErrorSectionTitle() const {
    const GrReportStatistics& statistics = GetStatistics();
    if (!statistics.errorsOnPages) return ReportText(45013);
    const bool onePage = statistics.errorPages.GetCount() == 1;
    int32_t id = 0;
    if (statistics.errorsInDocument)
        id = onePage ? 45015 : 45014;
    else
        id = onePage ? 45012 : 45011;
    GString text = ReportText(id);
    text.SubstituteParams(statistics.errorPages.ToCompactString(10));
    return text;
}

void GrPDFReportGenerator::WritePreflightSectionTitle(int32_t section) {
    const GrPDFReportLayoutSettings& settings = GetSettings();
    if (!settings.haveSubTitles || section < 0 || section > kSectionCriticalFailures) return;
    const SectionLook& look = kSections[section];
    const GString text = look.title == 0 ? GetErrorSectionTitle() : ReportText(look.title);
    const Columns& columns = GetChapterColumns(kChapterPreflight);
    const double left = Position(columns, 6, settings.bodyArea.left);
    const double right = Position(columns, 7, settings.bodyArea.right);
    const double bottom = settings.bodyArea.bottom;

    Builder& builder = *fSubTitleBuilder;
    builder.SetFillColor(settings.subtitleColors[look.color]);
    fCursor -= settings.subtitleSpacingBefore;
    double textBottom = 0;
    std::unique_ptr<GOElement> icon = CloneIcon(look.icon);
    if (icon) {
        Builder::PlacedTexts placed;
        textBottom = WriteTextBlock(text, builder, left, right, bottom, &placed);
        const GRect box = icon->GetBoundingBox(1);
        const double height = box.top - box.bottom;
        double iconY = (textBottom + fCursor - height) / 2;
        if (iconY < bottom) {
            // The icon would hang below the body: the title and its icon go to a new page.
            builder.RemovePlacedTexts(placed);
            NewPage(true);
            fCursor -= settings.subtitleSpacingBefore;
            textBottom = WriteTextBlock(text, builder, left, right, bottom, &placed);
            iconY = (textBottom + fCursor - height) / 2;
        }
        const double iconLeft = (Position(columns, 0, settings.bodyArea.left) +
                                 Position(columns, 5, settings.bodyArea.left) - (box.right - box.left)) /
                                2;
        PlaceForm(GPoint(iconLeft, iconY), std::move(icon));
    } else {
        textBottom = WriteTextBlock(text, builder, left, right, bottom);
    }
    fCursor = textBottom - GetLineGap(builder) - settings.subtitleSpacingAfter;
}

void GrPDFReportGenerator::WritePreflightItem(const GrReportItem& item, int32_t category) {
    const GrPDFReportLayoutSettings& settings = GetSettings();
    const Columns& columns = GetChapterColumns(kChapterPreflight);
    const double bodyLeft = settings.bodyArea.left;
    Builder& builder = *fBodyBuilder;

    // The text first: when it moves to a new page, its icons go with it.
    const double textBottom = WriteTextBlock(item.GetString(), builder, Position(columns, 6, bodyLeft),
                                             Position(columns, 7, settings.bodyArea.right), settings.bodyArea.bottom);
    const double itemBottom = textBottom - GetLineGap(builder);
    const double iconY = fCursor - settings.bodyFontSize;

    AddObjectLink(item, -1, GPoint(Position(columns, 0, bodyLeft), iconY), kLinkAndMarker);
    AddHelpLink(item, GPoint(Position(columns, 2, bodyLeft), iconY));

    // The icon of the finding: checks and failures by their level, none for other levels.
    const GrWarningLevel::Type level = item.GetWarningLevel()->GetType();
    const int32_t byLevel = level == GrWarningLevel::eWarning ? kIconWarningSmall
                            : level == GrWarningLevel::eError ? kIconErrorSmall
                                                              : -1;
    const int32_t severity = category == GrReportCategory::eFix ? kIconFixSmall
                             : category == GrReportCategory::eCheck || category == GrReportCategory::eFailure ? byLevel
                             : category == GrReportCategory::eAnticipatedFailure ? kIconFailureSmall
                             : category == GrReportCategory::eSignOff
                                 ? (settings.useSignOffCategory ? kIconSignOffSmall : kIconWarningSmall)
                                 : -1;
    if (severity >= 0) PlaceForm(GPoint(Position(columns, 4, bodyLeft), iconY), CloneIcon(severity));
    fCursor = itemBottom;
}
