// The colour chapter (the rows of the colour-information writer drawn as report rows, with
// object links and colour swatches) and the ink chapter (the inks of the document or of
// groups of pages with their share of the area) of the PDF report.
#include "GOContent.h"
#include "GOPath.h"
#include "GStringPool.h"
#include "GrColorSwatch.h"
#include "GrPDFReportChapterSupport.h"
#include "GrPDFReportGenerator.h"
#include "GrPDFReportLayoutSettings.h"
#include "GrReportItem.h"
#include "GrReportNumbers.h"
#include "GrValueInkCoverage.h"

// --- colour chapter: the output operations of the colour-information writer ---

void GrPDFReportGenerator::BeginColorSpace(const GrReportItem& item, int32_t objectIndex) {
    const Columns& columns = GetChapterColumns(kChapterColor);
    AddObjectLink(
        item, objectIndex,
        GPoint(columns.empty() ? GetSettings().bodyArea.left : columns[0], fCursor + GetSettings().bodyFontLeading),
        kLinkOnly);
}

void GrPDFReportGenerator::EndColorSpace(const GrReportItem&) {
    SkipBodyGap();
}

void GrPDFReportGenerator::SetColorSpaceName(const GString& name) {
    AddRow(GrChapterText(45132), name);
}

void GrPDFReportGenerator::SetPageRange(const GString& text) {
    AddRow(GrChapterText(45048), TruncatePageList(text));
}

void GrPDFReportGenerator::AddLabelRow(const GString& label) {
    const Columns& columns = GetChapterColumns(kChapterColor);
    const GrPDFReportLayoutSettings& settings = GetSettings();
    const double left = columns.size() > 2 ? columns[2] : settings.bodyArea.left;
    const double bottom = WriteTextBlock(label, *fBodyBuilder, left, settings.bodyArea.right, settings.bodyArea.bottom);
    fCursor = bottom - GetLineGap(*fBodyBuilder);
}

void GrPDFReportGenerator::AddRow(const GString& label, const GString& value) {
    WriteLabelValueRow(label, value, GetChapterColumns(kChapterColor), 1);
}

void GrPDFReportGenerator::AddSwatchRow(const GString& label, const GString& value, const GrValueColorSpace& space) {
    const GrPDFReportLayoutSettings& settings = GetSettings();
    GOColorSpec fill;
    Columns columns = GetChapterColumns(kChapterColor);
    if (!settings.includeColorSwatches || columns.size() < 5 || !GrColorSwatch::GetSwatchColor(space, fill)) {
        AddRow(label, value);
        return;
    }
    // The value moves right to make room for a square of one body font size in the colour.
    const double size = settings.bodyFontSize;
    columns[4] += 1.3 * size;
    WriteLabelValueRow(label, value, columns, 1);

    auto swatch = std::make_unique<GOPath>();
    GOSubPath square;
    square.SetRect(GRect(0, 0, size, size));
    swatch->AddSubPath(square);
    swatch->SetFillType(GOPathBase::eNonZero);
    swatch->SetFillColor(fill);
    swatch->SetStroked(true);
    swatch->SetLineWidth(1);
    // The square stands on the baseline of the row's last line.
    PlaceForm(GPoint(columns[4] - 1.3 * size, fCursor + settings.bodyFontLeading), std::move(swatch));
}

// --- ink chapter ---

void GrPDFReportGenerator::WriteInkChapter() {
    fCurrentChapter = kChapterInks;
    BeginChapter(false);
    for (const GrReportItem* item : fInkItems) WriteInkItem(*item);
}

void GrPDFReportGenerator::WriteInkItem(const GrReportItem& item) {
    // Numbers, also those of the findings' own text forms, with a decimal point.
    GrCNumericLocaleScope cLocale;
    const GrPDFReportLayoutSettings& settings = GetSettings();
    const Columns& columns = GetChapterColumns(kChapterInks);
    int32_t validity = 0;
    const GrValue* value = item.GetValue(GName("Coverage"), 0, validity);
    const GrValueInkCoverage* coverage = value && validity == 1 ? value->GetInkCoverage() : nullptr;
    static const GrValueInkCoverage kNoInks;
    if (!coverage) coverage = &kNoInks;
    const bool hasInks = !coverage->GetInks().empty();
    if (!hasInks && !IsChapterIncludedWhenEmpty(kChapterInks)) return;

    // The document-level object (the last one not on a page) and the pages of the others.
    int32_t documentObject = -1, pageObject = -1;
    GRange pages;
    for (size_t n = 0; n < item.GetNumObjects(); ++n) {
        const int32_t page = item.GetObjectPageIdx(n);
        if (page < 0) {
            documentObject = static_cast<int32_t>(n);
        } else {
            pages.Add(page + 1);
            if (pageObject < 0) pageObject = static_cast<int32_t>(n);
        }
    }

    double iconWidth = 0;
    if (fIcons[kIconObjectLink] && !fDocumentPath.IsEmpty())
        iconWidth = fIcons[kIconObjectLink]->GetBoundingBox().Width();
    const auto headedLine = [&](const GString& text, int32_t object) {
        WriteIndentedLine(text, *fTableHeaderBuilder, iconWidth);
        AddObjectLink(item, object, GPoint(settings.bodyArea.left, fCursor + settings.headerFontLeading), kLinkOnly);
    };
    if (documentObject >= 0) headedLine(GrChapterText(hasInks ? 46151 : 46158), documentObject);
    if (!pages.IsEmpty()) {
        const bool one = pages.GetCount() == 1;
        const int32_t id = hasInks ? (one ? 46152 : 46161) : (one ? 46157 : 46162);
        headedLine(GrChapterText(id).SubstituteParams(TruncatePageList(pages.ToString(0))), pageObject);
    }

    if (hasInks) {
        const double total = coverage->GetArea();
        const auto percentage = [&](double area) {
            return total > 0 ? GrChapterText(46159).SubstituteParams(GrReportNumbers::Fixed(area * 100 / total, 2))
                             : GString();
        };
        const auto row = [&](const std::vector<GString>& cells, Builder& builder) {
            fCursor = WriteTableRow(cells, columns, 0, builder) - GetLineGap(builder);
        };
        SkipBodyGap();
        row({GrChapterText(46153), GrChapterText(46154), GrChapterText(46155)}, *fTableHeaderBuilder);
        double sum = 0;
        for (const GrValueInkCoverage::Ink& ink : coverage->GetInks()) {
            row({ink.name, percentage(ink.area), GrValueInkCoverage::FormatAreaWithUnit(ink.area)}, *fBodyBuilder);
            sum += ink.area;
        }
        SkipBodyGap();
        row({GrChapterText(46156), percentage(sum), GrValueInkCoverage::FormatAreaWithUnit(sum)}, *fBodyBuilder);
    }
    SkipChapterGap();
}
