/*
 * Creates the report PDF with its fonts and draws the parts that its pages share. The constructor
 * picks the fonts once, by the string pool's language at that moment, and the drawing methods
 * append text and path objects to a page content that the caller supplies. A font that could not
 * be made stays null, and text in it is left out. Finish releases the fonts before it saves, so it
 * has to be the last step, after the contents of the pages are complete.
 */
#include "GrTableReportDocument.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "GADocSaveParams.h"
#include "GDateTime.h"
#include "GEncoding.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GOContent.h"
#include "GOFontResource.h"
#include "GOObjectFactory.h"
#include "GOPath.h"
#include "GOText.h"
#include "GStringPool.h"
#include "GrBase14FontResource.h"
#include "GrReportFontCache.h"

namespace GrTableTextPages {
namespace {

// The font names are string pool texts as well, looked up by ID when MakeBase14 is called.
enum FontTextID : int32_t { kTimesRoman = 1000, kHelveticaBold = 1001, kZapfDingbats = 1002, kBoldOblique = 1003 };
enum FooterTextID : int32_t { kPageWord = 4513, kReportFor = 4517, kCreatedOnBy = 4518 };

const double kFooterSize = 7.5;
const double kHeaderSize = 10.5;

GString PageText(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

// A standard font of the report, measured with an installed clone; null when none can be made.
std::shared_ptr<GOFontResource> MakeBase14(GODocument& document, int32_t nameID, const GEncoding* encoding) {
    // A null result and a GException both end as null. AddText and AddCodes skip a null font, so a
    // missing font costs its texts but does not stop the report.
    try {
        std::shared_ptr<GOFontResource> font =
            GOObjectFactory::CreateBase14Font(PageText(nameID), encoding, document.GetGADoc());
        if (!font) return nullptr;
        return std::make_shared<GrBase14FontResource>(*font);
    } catch (const GException&) {
        return nullptr;
    }
}

// The error_code overload reports a failure, such as a folder that does not exist, without
// throwing; the folder is then used as it was given.
GPathName ResolvedFolder(const GPathName& folder) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(folder.Path(), error);
    return error ? folder : GPathName(resolved);
}

}  // namespace
}  // namespace GrTableTextPages

GrTableReportDocument::GrTableReportDocument(const GPathName& reportPath)
    : GODocument(true),
      fReportPath(reportPath),
      fReportFolder(GrTableTextPages::ResolvedFolder(reportPath.GetBranch())),
      fFontCache(std::make_unique<GrReportFontCache>(this)) {
    // The standard fonts with WinAnsiEncoding have no Japanese or Chinese glyphs, so one CJK font
    // takes the body, title and bold roles together.
    if (IsCJKReportLanguage()) {
        GString name;
        GetCurrentLanguageFontName(name);
        fBodyFont = fFontCache->GetFont(name, true);
        fTitleFont = fBoldFont = fBodyFont;
    } else {
        const GEncoding* winAnsi = &GWinAnsiEncoding::GetInstance();
        fTitleFont = GrTableTextPages::MakeBase14(*this, GrTableTextPages::kBoldOblique, winAnsi);
        fBodyFont = GrTableTextPages::MakeBase14(*this, GrTableTextPages::kTimesRoman, winAnsi);
        fBoldFont = GrTableTextPages::MakeBase14(*this, GrTableTextPages::kHelveticaBold, winAnsi);
    }
    // Needed for every language, because the link marks are drawn with it. It gets no encoding,
    // since AddCodes addresses its glyphs by code.
    fDingbatFont = GrTableTextPages::MakeBase14(*this, GrTableTextPages::kZapfDingbats, nullptr);
}

// Defined here, where GrReportFontCache is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
GrTableReportDocument::~GrTableReportDocument() = default;

// Asks the pool at each call, so the answer can change when a chapter sets another language, while
// the fonts chosen in the constructor stay.
bool GrTableReportDocument::IsCJKReportLanguage() {
    const GBuffer language = GStringPool::GetInstance().GetLanguage();
    return language == GBuffer("jaJA") || language == GBuffer("zhCN");
}

void GrTableReportDocument::AddText(GOContent& content, const GString& text,
                                    const std::shared_ptr<GOFontResource>& font, const GMatrix& matrix,
                                    const GOColorSpec* fill) {
    if (!font) return;
    GOGraphicState state;
    state.SetFont(font);
    // With font size 1 the matrix alone sets the size: (10.5, 0, 0, 10.5, 60, 652) gives
    // 10.5-point text that starts at x 60 on the baseline y 652.
    state.SetFontSize(1);
    if (fill) state.SetFillColor(*fill);
    auto object = std::make_unique<GOText>(text, state);
    object->SetWordSpacing(0);
    object->SetCharSpacing(0);
    object->SetStartMatrix(matrix);
    content.Append(std::move(object));
}

void GrTableReportDocument::AddCodes(GOContent& content, const std::string& codes,
                                     const std::shared_ptr<GOFontResource>& font, const GMatrix& matrix) {
    if (!font) return;
    GOGraphicState state;
    state.SetFont(font);
    state.SetFontSize(1);
    // The object starts with an empty text and takes the codes directly, so no mapping from
    // characters to the symbol font's codes is involved.
    auto object = std::make_unique<GOText>(GString(), state);
    object->AddCodes(codes);
    object->SetWordSpacing(0);
    object->SetCharSpacing(0);
    object->SetStartMatrix(matrix);
    content.Append(std::move(object));
}

void GrTableReportDocument::DrawBuildTypeText(const GString& text, GOContent& content) const {
    if (text.IsEmpty()) return;
    // 648 is the page height less 72 points at each end. Each character gets an equal share as its
    // font size: 36 characters give 18 points, 54 give 12. The check above keeps the length from
    // being zero.
    const double size = 648.0 / double(text.GetLength());
    GMatrix matrix(GMatrix::kScale, size, size);
    // Scaling and turning happen about the origin and the move comes last; turning after the move
    // would swing the start point away from its place.
    matrix.PostConcat(GMatrix(GMatrix::kRotation, -90));
    matrix.PostConcat(GMatrix(GMatrix::kTranslation, kSideTextX, kPageHeight - fMargin));
    const GOColorSpec purple(GOColorSpaceResource::GetDeviceRGB(), GORGBValue(0.4, 0, 0.6));
    AddText(content, text, fBodyFont, matrix, &purple);
}

void GrTableReportDocument::DrawTableHeaderRow(const std::vector<TableReportColumn>& columns, double& y,
                                               GOContent& content) const {
    for (const TableReportColumn& column : columns) {
        if (column.header.IsEmpty()) continue;
        const double x = column.position + kTableLeft;
        if (column.header[0] == u'!') {
            // The matrix (a, a, -a, a) turns by 45 degrees and scales by the length of (a, a).
            // With a = 10.5 x 0.7071, about 7.42, that length is 10.5 again, so turned and level
            // headers have the same size.
            const double a = GrTableTextPages::kHeaderSize * std::cos(M_PI / 4);
            AddText(content, column.header.SubString(1), fBoldFont, GMatrix(a, a, -a, a, x, y));
        } else {
            AddText(content, column.header, fBoldFont,
                    GMatrix(GrTableTextPages::kHeaderSize, 0, 0, GrTableTextPages::kHeaderSize, x, y));
        }
    }
    auto rule = std::make_unique<GOPath>();
    GOSubPath line;
    line.MoveTo(GPoint(kTableLeft, y - 5));
    line.LineTo(GPoint(kRuleRight, y - 5));
    rule->AddSubPath(line);
    rule->SetStroked(true);
    content.Append(std::move(rule));
    // The rule lies 5 points below the header's baseline, so the first row's baseline ends up 15
    // points below the rule, which is one kRowStep.
    y -= 20;
}

void GrTableReportDocument::DrawPageFooter(GOContent& content, const GPathName& documentPath,
                                           const GString& creatorText, int32_t pageNumber,
                                           const GString& thirdLine) const {
    auto line = [&](const GString& text, double x, double y) {
        AddText(content, text, fBoldFont,
                GMatrix(GrTableTextPages::kFooterSize, 0, 0, GrTableTextPages::kFooterSize, x, y));
    };
    // The lines go downwards from the margin: with a margin of 72 they stand at 48 and 36, with 84
    // at 60, 48 and, for the third line, 36.
    line(GrTableTextPages::PageText(GrTableTextPages::kReportFor) + GString(" ") + documentPath.GetLeaf(), kTableLeft,
         fMargin - 24);
    const GDateTime now(true);
    GString created = GrTableTextPages::PageText(GrTableTextPages::kCreatedOnBy);
    const GString when = now.GetDateAsString() + GString(" ") + now.GetTimeAsString();
    const long first = created.Find(GString("%s"));
    if (first >= 0) {
        created = created.SubString(0, size_t(first)) + when + created.SubString(size_t(first) + 2);
        // The search goes on behind the inserted time, so only the template's own second "%s" is
        // replaced. For "Created on %s by %s" the first is at 11; with a time of 16 characters the
        // search resumes at 27. A text without "%s" is printed unchanged.
        const long second = created.Find(GString("%s"), size_t(first) + when.GetLength());
        if (second >= 0)
            created = created.SubString(0, size_t(second)) + creatorText + created.SubString(size_t(second) + 2);
    }
    line(created, kTableLeft, fMargin - 36);
    double last = fMargin - 36;
    if (!thirdLine.IsEmpty()) {
        line(thirdLine, kTableLeft, fMargin - 48);
        last = fMargin - 48;
    }
    // The page number shares the baseline of the lowest footer line, whichever that is.
    line(GrTableTextPages::PageText(GrTableTextPages::kPageWord) + GString(" ") + GString(std::to_string(pageNumber)),
         kSideTextX, last);
}

void GrTableReportDocument::Finish(bool save) {
    fBodyFont.reset();
    fTitleFont.reset();
    fBoldFont.reset();
    fDingbatFont.reset();
    fFontCache.reset();
    // Done even when save is false, so a cancelled report does not leave an earlier file at the
    // path.
    if (GFileSystemBase::TryFileExists(fReportPath)) GFileSystemBase::RemoveFile(fReportPath);
    if (save) Save(GADocSaveParams(GADocSaveParams::kSaveFull, fReportPath, 0, 0));
}

std::unique_ptr<GrTableReportDocument> InitTableReportDocument(const GPathName& reportPath) {
    return std::make_unique<GrTableReportDocument>(reportPath);
}

// Takes over ownership, so the document is destroyed on return and also when saving throws. A null
// document is ignored.
void DestroyTableReportDocument(std::unique_ptr<GrTableReportDocument> document, bool save) {
    if (document) document->Finish(save);
}
