// The font, image and OPI chapters of the PDF report: one table row (fonts, images) or one
// block of label/value rows (OPI) per object of an information item, each with an icon that
// opens the processed document at the object.
#include <algorithm>

#include "GOColor.h"
#include "GOPage.h"
#include "GODocument.h"
#include "GOText.h"
#include "GStringPool.h"
#include "GrPDFReportChapterSupport.h"
#include "GrPDFReportGenerator.h"
#include "GrPDFReportLayoutSettings.h"
#include "GrReportItem.h"
#include "GrReportNumbers.h"
#include "GrStringSupport.h"
#include "GrValueSupport.h"

namespace {

// A value that names a report text by its string id, or holds the text itself.
GString StringIDText(const GrValue* value) {
    if (!value) return GString();
    if (value->GetType() != GrValue::eInt) return value->GetString();
    // A number that names no text is shown as it is.
    const GString text = GrChapterText(static_cast<int32_t>(value->GetInt()));
    return text.IsEmpty() ? GrReportNumbers::Integer(value->GetInt()) : text;
}

GString Formatted(const GrReportItem& item, const char* key, int32_t object, int32_t style, int32_t precision) {
    const GrValue* value = GrChapterValue(item, key, object);
    return value ? GrValueSupport::ToString(*value, style, precision) : GString();
}

// The short name of a colour-space family name ("DeviceRGB" -> "RGB", "ICCBased" -> "ICC").
GString ShortFamilyName(const GString& family) {
    const std::string name = family.GetUTF8();
    if (name == "ICCBased") return GString("ICC");
    if (name.rfind("Device", 0) == 0 && name.size() > 6) return GString(name.substr(6));
    return family;
}

// The short name, with detail, of an image's colour space: the space itself when the value
// keeps it, else the description's or the family's short name.
GString ShortColorSpaceName(const GrValue* value) {
    if (!value) return GString();
    if (const GrValueColorSpace* space = value->GetColorSpace()) {
        if (space->resource) return GOColorSpaceSupport::GetShortColorSpaceName(*space->resource, true);
        return ShortFamilyName(GString(space->family.Str()));
    }
    return ShortFamilyName(value->GetString());
}

// Moves placed texts up (dy > 0) or down in the page's user space.
void MoveTexts(const GrPageContentBuilder::PlacedTexts& texts, double dy) {
    if (dy == 0) return;
    for (size_t i = 0; i < texts.GetSize(); ++i)
        texts[i]->SetStartMatrix(texts[i]->GetStartMatrix() * GMatrix(GMatrix::kTranslation, 0, dy));
}

}  // namespace

void GrPDFReportGenerator::WriteFontTableHeader() {
    const std::vector<GString> cells = {GrChapterText(45061), GrChapterText(45062), GrChapterText(45064),
                                        GrChapterText(45065), GrChapterText(45063)};
    const double lowest = WriteTableRow(cells, GetChapterColumns(kChapterFonts), 1, *fTableHeaderBuilder);
    fCursor = lowest - GetLineGap(*fTableHeaderBuilder);
}

void GrPDFReportGenerator::WriteFontRows(const GrReportItem& item) {
    // Numbers, also those of the findings' own text forms, with a decimal point.
    GrCNumericLocaleScope cLocale;
    const Columns& columns = GetChapterColumns(kChapterFonts);
    for (size_t n = 0; n < item.GetNumObjects(); ++n) {
        const int32_t i = static_cast<int32_t>(n);
        GString embeddedAs = GrChapterText(45042);
        const GrValue* embedded = GrChapterValue(item, "IsEmbedded", i);
        if (embedded && embedded->GetBool()) {
            const GrValue* openType = GrChapterValue(item, "IsOpenTypeEmbedded", i);
            embeddedAs = openType && openType->GetBool() ? GrChapterText(45067)
                                                         : StringIDText(GrChapterValue(item, "BaseFontType", i));
        }
        const GrValue* subset = GrChapterValue(item, "IsSubset", i);
        const std::vector<GString> cells = {Formatted(item, "FontName", i, -1, -1),
                                            StringIDText(GrChapterValue(item, "FontType", i)), embeddedAs,
                                            GrChapterText(subset && subset->GetBool() ? 45040 : 45041),
                                            StringIDText(GrChapterValue(item, "EncodingType", i))};
        const double lowest = WriteTableRow(cells, columns, 1, *fBodyBuilder);
        // The row's top is the cursor it was written at (on a new page, below the header).
        AddObjectLink(item, i, GPoint(columns.empty() ? 0 : columns[0], fCursor - GetSettings().bodyFontSize),
                      kLinkOnly);
        fCursor = lowest - GetLineGap(*fBodyBuilder);
    }
}

void GrPDFReportGenerator::WriteImageTableHeader() {
    const GrPDFReportLayoutSettings& settings = GetSettings();
    const Columns& columns = GetChapterColumns(kChapterImages);
    const auto left = [&](size_t pair) {
        return 2 * pair < columns.size() ? columns[2 * pair] : settings.bodyArea.left;
    };
    const auto right = [&](size_t pair) {
        return 2 * pair + 1 < columns.size() ? columns[2 * pair + 1] : settings.bodyArea.right;
    };
    if (fCursor < settings.bodyArea.bottom) NewPage(true);

    static const int32_t kRotated[] = {45116, 45117, 45118, 45119, 45120, 45121, 45122};
    static const int32_t kPlain[] = {45111, 45112, 45113, 45123, 45115, 45048};
    Builder& builder = *fTableHeaderBuilder;
    std::vector<Builder::PlacedTexts> rotated;
    std::vector<double> lows;
    double lowest = 1e37;
    bool check = true;
    for (size_t k = 0; k < std::size(kRotated); ++k) {
        rotated.emplace_back();
        double low = 0;
        builder.PutRotatedTextAt(rotated.back(), GrChapterText(kRotated[k]), 0, GPoint(left(7 + k), fCursor),
                                 settings.headerAngle, low);
        lows.push_back(low);
        lowest = std::min(lowest, low);
        if (check && lowest < settings.bodyArea.bottom) {
            // The headers do not fit below the cursor: all of them go to the top of a new page.
            for (auto it = rotated.rbegin(); it != rotated.rend(); ++it) builder.RemovePlacedTexts(*it);
            rotated.clear();
            lows.clear();
            lowest = 1e37;
            check = false;
            NewPage(true);
            k = size_t(-1);
        }
    }
    for (size_t k = 0; k < rotated.size(); ++k) MoveTexts(rotated[k], lowest - lows[k]);

    for (size_t j = 0; j < std::size(kPlain); ++j) {
        Builder::PlacedTexts placed;
        double bottom = 0;
        builder.PutTextInRect(GrChapterText(kPlain[j]), {1, 0},
                              GRect(left(1 + j), -199999, right(1 + j), settings.bodyArea.top), bottom, placed);
        MoveTexts(placed, lowest - bottom);
    }
    fReportDocument->GetPage(static_cast<long>(GetCurrentPageIndex()))->SaveContent(true);
    fCursor = lowest - GetLineGap(builder);
}

void GrPDFReportGenerator::WriteImageRows(const GrReportItem& item) {
    // Numbers, also those of the findings' own text forms, with a decimal point.
    GrCNumericLocaleScope cLocale;
    const Columns& columns = GetChapterColumns(kChapterImages);
    for (size_t n = 0; n < item.GetNumObjects(); ++n) {
        const int32_t i = static_cast<int32_t>(n);
        std::vector<GString> cells = {StringIDText(GrChapterValue(item, "ImageType", i)),
                                      ShortColorSpaceName(GrChapterValue(item, "MainColorSpace", i)),
                                      Formatted(item, "PhysicalResolution", i, 5, 0),
                                      Formatted(item, "EffectiveResolution", i, 5, 1),
                                      Formatted(item, "BitsPerChannel", i, 0, -1),
                                      GrReportNumbers::Integer(item.GetObjectPageIdx(n) + 1)};
        const GrValue* angle = GrChapterValue(item, "Angle", i);
        cells.push_back(angle ? GrReportNumbers::Fixed(angle->GetReal(), 1) : GString());
        for (const char* key : {"IsSkewed", "IsFlipped", "HasCustomTransfer", "HasCustomHalftone",
                                "HasCustomBlackGeneration", "HasCustomUnderColorRemoval"}) {
            const GrValue* flag = GrChapterValue(item, key, i);
            cells.push_back(flag ? GrStringSupport::BoolToSign(flag->GetBool()) : GString());
        }
        const double lowest = WriteTableRow(cells, columns, 1, *fBodyBuilder);
        AddObjectLink(item, i, GPoint(columns.empty() ? 0 : columns[0], fCursor - GetSettings().bodyFontSize),
                      kLinkOnly);
        fCursor = lowest - GetLineGap(*fBodyBuilder);
    }
}

namespace {

struct OPIRow {
    int32_t label;
    int32_t label20;  // the label of a reference of both versions (0: the same)
    const char* key;
    const char* key2;  // a second value shown with the first as "[a b]" (null: none)
    int32_t style, precision;
};

const OPIRow kOPI13Rows[] = {
    {45083, 0, "FileSpecification", nullptr, 0, -1},
    {45084, 0, "CropRectangleFor1pt3", nullptr, 3, 0},
    {45085, 0, "CropFixed", nullptr, 3, 2},
    {45086, 0, "Position", nullptr, 4, 2},
    {45087, 0, "ColorValues", "ColorName", 1, 2},
    {45088, 0, "ColorType", nullptr, 0, -1},
    {45089, 0, "ColorTint", nullptr, 0, -1},
    {45090, 0, "Comments", nullptr, 0, -1},
    {45091, 0, "ImageSamplesPerPixel", "ImageBitsPerSample", 1, 0},
    {45092, 0, "IsOverprint", nullptr, 0, -1},
    {45093, 0, "Resolution", nullptr, 3, 2},
    {45094, 0, "PixelSize", nullptr, 3, 0},
    {45095, 0, "Transparancy", nullptr, 0, -1},
};

const OPIRow kOPI20Rows[] = {
    {45083, 45100, "FileSpecificationFor2pt0", nullptr, 0, -1}, {45094, 45103, "ProxyPixelSize", nullptr, 3, 0},
    {45084, 45101, "CropRectangleFor2pt0", nullptr, 3, 0},      {45096, 45104, "IncludedImageSize", nullptr, 3, 0},
    {45097, 45105, "IncludedImageQuality", nullptr, 0, -1},     {45098, 45106, "InksType", nullptr, 0, -1},
    {45092, 45102, "IsOverprintFor2pt0", nullptr, 0, -1},       {45099, 45107, "MainImage", nullptr, 0, -1},
};

enum : int64_t { kOPI13 = 4300519, kOPI20 = 4300520, kOPIBoth = 4300521 };

}  // namespace

void GrPDFReportGenerator::WriteOPIRows(const GrReportItem& item) {
    // Numbers, also those of the findings' own text forms, with a decimal point.
    GrCNumericLocaleScope cLocale;
    const Columns& columns = GetChapterColumns(kChapterOPI);
    for (size_t n = 0; n < item.GetNumObjects(); ++n) {
        const int32_t i = static_cast<int32_t>(n);
        const double lowest = WriteTableRow(
            {GrChapterText(45048), GrReportNumbers::Integer(item.GetObjectPageIdx(n) + 1)}, columns, 1, *fBodyBuilder);
        AddObjectLink(item, i, GPoint(columns.empty() ? 0 : columns[0], fCursor - GetSettings().bodyFontSize),
                      kLinkOnly);
        fCursor = lowest - GetSettings().bodyFontLeading;

        const GrValue* typeValue = GrChapterValue(item, "OPIType", i);
        const int64_t type = typeValue ? typeValue->GetInt() : 0;
        WriteLabelValueRow(GrChapterText(45082), StringIDText(typeValue), columns, 1);
        const auto write = [&](const OPIRow& row, bool secondLabel) {
            const GrValue* first = GrChapterValue(item, row.key, i);
            if (!first) return;
            GString value = GrValueSupport::ToString(*first, row.style, row.precision);
            if (row.key2) {
                const GrValue* second = GrChapterValue(item, row.key2, i);
                if (!second) return;
                value = GString("[") + value + GString(" ") +
                        GrValueSupport::ToString(*second, row.style, row.precision) + GString("]");
            }
            WriteLabelValueRow(GrChapterText(secondLabel && row.label20 ? row.label20 : row.label), value, columns, 1);
        };
        if (type == kOPI13 || type == kOPIBoth)
            for (const OPIRow& row : kOPI13Rows) write(row, false);
        if (type == kOPI20 || type == kOPIBoth)
            for (const OPIRow& row : kOPI20Rows) write(row, type == kOPIBoth);
    }
}
