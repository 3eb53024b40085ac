// Pages of the PDF report: the resources taken from the layout, the template page with the
// footers, new pages made from it, chapter starts with their titles, outline entries and
// table headers.
#include <algorithm>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GACloneStrategy.h"
#include "GAArray.h"
#include "GException.h"
#include "GFAFMMetrics.h"
#include "GFFontProgram.h"
#include "GFGlyphNames.h"
#include "GFSimpleEncoding.h"
#include "GOBookmark.h"
#include "GOCloneStrategy.h"
#include "GODocument.h"
#include "GOContent.h"
#include "GOFontResource.h"
#include "GOPage.h"
#include "GOVFontEmbedding.h"
#include "GStringPool.h"
#include "GrAlternateFontIterator.h"
#include "GrBase14FontResource.h"
#include "GrPDFReportGenerator.h"
#include "GrPDFReportLayout.h"
#include "GrPDFReportLayoutSettings.h"
#include "GrReportLayer.h"
#include "GrReportPDFData.h"

namespace {

// The letters of Polish that WinAnsiEncoding lacks (and their neighbours Ó and ó): report
// fonts get a copy that encodes them.
const char16_t kPolishLetters[] = {0x0104, 0x0106, 0x0118, 0x0141, 0x0143, 0x00D3, 0x015A, 0x0179, 0x017B,
                                   0x0105, 0x0107, 0x0119, 0x0142, 0x0144, 0x00F3, 0x015B, 0x017A, 0x017C};

// A chapter title keeps this many rows of its table with it; a line is this many times
// its font size high, plus its leading.
constexpr int kRowsKeptWithTitle = 2;
constexpr double kLineHeightFactor = 1.2;
// A footer line too wide for its area is set at no less than this share of the footer's size
// (then it wraps), a little smaller than just fitting so that rounding never wraps it.
constexpr double kSmallestFooterShare = 0.7;
constexpr double kFooterFitMargin = 0.98;
constexpr int32_t kStrReportFor = 45030;
constexpr int32_t kStrReportGeneratedBy = 45031;
constexpr int32_t kStrGeneratedFor = 45032;
constexpr int32_t kStrPreflightedOn = 45033;
constexpr int32_t kStrPreflightedOnBy = 45034;
constexpr int32_t kStrPreflightedOnPoweredBy = 45035;
constexpr int32_t kStrPreflightedOnByPoweredBy = 45036;

GString PagesString(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

GString Filled(int32_t id, const std::vector<GString>& params) {
    GString text = PagesString(id);
    text.SubstituteParams(params);
    return text;
}

// The width (1/1000 em) of a character in a simple font: from the standard font metrics
// when the font is a standard one, else from its font program; -1 when unknown.
double SupplementWidth(const GOFontResource& font, char16_t unit, const std::string& glyphName) {
    if (font.IsStandard14()) {
        if (auto metrics = GFAFMMetrics::GetStandard14(GFAFMMetrics::GetStandard14Name(font.GetBaseFontName()))) {
            bool found = false;
            const double width = metrics->GetWidth(glyphName, &found);
            if (found) return width;
        }
    }
    if (std::shared_ptr<GFFontProgram> program = font.GetFontProgram()) {
        unsigned glyph = program->GetGlyphByName(glyphName);
        if (!glyph) glyph = program->GetGlyphByUnicode(unit);
        if (glyph) return program->GetAdvance(glyph);
    }
    return -1;
}

// Gives a simple font's dictionary the encoding and the widths of its new codes.
void ApplySimpleEncoding(QPDFObjectHandle dict, const GOFontResource& font, const GFSimpleEncoding& encoding) {
    QPDFObjectHandle differences = QPDFObjectHandle::newArray();
    for (const auto& [code, glyph] : encoding.GetDifferences()) {
        differences.appendItem(QPDFObjectHandle::newInteger(code));
        differences.appendItem(QPDFObjectHandle::newName("/" + glyph));
    }
    QPDFObjectHandle encodingDict = QPDFObjectHandle::newDictionary();
    encodingDict.replaceKey("/Type", QPDFObjectHandle::newName("/Encoding"));
    encodingDict.replaceKey("/BaseEncoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    encodingDict.replaceKey("/Differences", differences);
    dict.replaceKey("/Encoding", encodingDict);

    // The widths array has to reach every new code.
    QPDFObjectHandle widths = dict.getKey("/Widths");
    if (!widths.isArray()) return;
    long long first = dict.getKey("/FirstChar").isInteger() ? dict.getKey("/FirstChar").getIntValue() : 0;
    std::vector<QPDFObjectHandle> values = widths.getArrayAsVector();
    auto setWidth = [&](int code, double width) {
        if (code < first) {
            values.insert(values.begin(), size_t(first - code), QPDFObjectHandle::newInteger(0));
            first = code;
        }
        const size_t index = size_t(code - first);
        if (index >= values.size()) values.resize(index + 1, QPDFObjectHandle::newInteger(0));
        values[index] = QPDFObjectHandle::newReal(width, 3);
    };
    for (const auto& [code, glyph] : encoding.GetDifferences()) {
        const char32_t unicode = encoding.GetUnicode(code);
        const double width = SupplementWidth(font, char16_t(unicode), glyph);
        if (width >= 0) setWidth(code, width);
    }
    dict.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(first));
    dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(first + static_cast<long long>(values.size()) - 1));
    dict.replaceKey("/Widths", QPDFObjectHandle::newArray(values));
}

}  // namespace

void GrPDFReportGenerator::LoadLayoutResources() {
    for (int32_t icon = 0; icon < kNumIcons; ++icon) fIcons[icon] = fLayout->GetIconForm(icon, *fResourceCloneStrategy);
    for (int32_t font = 0; font < kNumFonts; ++font)
        fFonts[font] = fLayout->GetFontResource(font, *fResourceCloneStrategy);
    fLayout->ApplyPageTemplate(*fReportDocument, *fTemplateCloneStrategy);
    fTemplatePage = fReportDocument->GetPage(0);
}

void GrPDFReportGenerator::AddFontSupplement(Builder& builder, const std::shared_ptr<GOFontResource>& font) {
    std::unique_ptr<GtxFontIterator> iterator = fLayout->GetAlternateFontIterator();
    auto* alternates = dynamic_cast<GrAlternateFontIterator*>(iterator.get());
    try {
        // Composite fonts reach every glyph of their program already; only simple fonts
        // gain a copy with the Polish letters.
        if (alternates && font && font->IsSimple() && !font->IsSymbolic() &&
            font->GetType() != GOFontResource::eType3) {
            std::shared_ptr<GFSimpleEncoding> encoding =
                GFEncodingCreator::Create(std::u16string(std::begin(kPolishLetters), std::end(kPolishLetters)));
            if (encoding) {
                GOCloneStrategyDeepRes strategy(fReportDoc, true);
                std::shared_ptr<GOFontResource> copy = font->CreateClone(strategy);
                ApplySimpleEncoding(copy->GetObject(), *font, *encoding);
                std::shared_ptr<GOFontResource> supplement;
                if (dynamic_cast<const GrBase14FontResource*>(copy.get()))
                    supplement = std::make_shared<GrBase14FontResource>(*copy);
                else
                    supplement = GOFontResource::Create(copy->GetObject());
                alternates->AddOwnFont(supplement);
            }
        }
    } catch (const GException&) {
        // The builder keeps the alternate fonts alone.
    }
    builder.SetFontIterator(std::move(iterator));
}

void GrPDFReportGenerator::MakePageBuilders(uint32_t pageIndex) {
    if (fBodyBuilder) {
        for (Builder* builder :
             {fBodyBuilder.get(), fChapterTitleBuilder.get(), fSubTitleBuilder.get(), fTableHeaderBuilder.get()})
            builder->SetPageIndex(pageIndex);
        return;
    }
    const GrPDFReportLayoutSettings& s = GetSettings();
    auto make = [&](int32_t font, double size, const GOColorSpec& color, double leading) {
        auto builder = std::make_unique<Builder>(*fReportDocument, pageIndex, fFonts[font], size, color);
        builder->SetExtraLeading(leading);
        AddFontSupplement(*builder, fFonts[font]);
        return builder;
    };
    fBodyBuilder = make(kFontBody, s.bodyFontSize, s.bodyFontColor, s.bodyFontLeading);
    fChapterTitleBuilder = make(kFontChapterTitle, s.titleFontSize, s.titleFontColor, s.titleFontLeading);
    fSubTitleBuilder = make(kFontSubTitle, s.subtitleFontSize, s.subtitleColors[5], s.subtitleFontLeading);
    fTableHeaderBuilder = make(kFontTableHeader, s.headerFontSize, s.headerFontColor, s.headerFontLeading);
}

double GrPDFReportGenerator::GetLineGap(const Builder& builder) const {
    return builder.GetExtraLeading();
}

void GrPDFReportGenerator::WriteFooters() {
    if (!fTemplatePage) return;
    const GrPDFReportLayoutSettings& s = GetSettings();
    Builder footer(*fReportDocument, 0, fFonts[kFontFooter], s.footerFontSize, s.footerFontColor);
    footer.SetExtraLeading(s.footerFontLeading);
    AddFontSupplement(footer, fFonts[kFontFooter]);

    // The personal footer: the process-wide texts when any is set, else the layout's own.
    GString generatedFor[3];
    GetReportGeneratedFor(generatedFor[0], generatedFor[1], generatedFor[2]);
    if (generatedFor[0].IsEmpty() && generatedFor[1].IsEmpty() && generatedFor[2].IsEmpty())
        for (int i = 0; i < 3; ++i) generatedFor[i] = s.generatedFor[i];
    const bool personal = !generatedFor[0].IsEmpty() || !generatedFor[1].IsEmpty() || !generatedFor[2].IsEmpty();

    // Each footer line stays one line: a line wider than its area is set smaller, down to
    // kSmallestFooterShare of the layout's size, and wraps only when even that is too wide.
    auto writeLines = [&](const GRect& area, const std::vector<GString>& lines) {
        double top = area.top;
        for (const GString& line : lines) {
            if (line.IsEmpty()) continue;
            double y = top;
            const GRect rect(area.left, -199999, area.right, top);
            const double width = footer.GetLineWidth(line), room = area.right - area.left;
            const double share = width > room && width > 0 ? room / width * kFooterFitMargin : 1;
            if (share < 1 && share >= kSmallestFooterShare) {
                Builder smaller(*fReportDocument, 0, fFonts[kFontFooter], s.footerFontSize * share,
                                s.footerFontColor);
                AddFontSupplement(smaller, fFonts[kFontFooter]);
                smaller.PutTextInRect(line, Builder::TextFormat(1, 0), rect, y);
            } else {
                footer.PutTextInRect(line, Builder::TextFormat(1, 0), rect, y);
            }
            top = y - footer.GetExtraLeading();
        }
    };

    std::vector<GString> lines;
    if (!fDocumentPath.IsEmpty() || !fInputFilePath.IsEmpty())
        lines.push_back(
            Filled(kStrReportFor, {fDocumentPath.IsEmpty() ? fInputFilePath.GetLeaf() : fDocumentPath.GetLeaf()}));
    if (!fDocumentPath.IsEmpty()) {
        if (!fHostAppName.IsEmpty() && !fEngineFlavor.IsEmpty())
            lines.push_back(Filled(kStrPreflightedOnByPoweredBy, {fPreflightDateText, fHostAppName, fEngineFlavor}));
        else if (!fHostAppName.IsEmpty())
            lines.push_back(Filled(kStrPreflightedOnBy, {fPreflightDateText, fHostAppName}));
        else if (!fEngineFlavor.IsEmpty())
            lines.push_back(Filled(kStrPreflightedOnPoweredBy, {fPreflightDateText, fEngineFlavor}));
        else
            lines.push_back(Filled(kStrPreflightedOn, {fPreflightDateText}));
    }
    GString application;
    GetApplicationNameAndVersion(application);
    lines.push_back(Filled(kStrReportGeneratedBy, {application}));
    GRect area(s.footerArea.left, s.footerArea.bottom, s.footerArea.right, s.footerArea.top);
    // Without a personal footer the footer may run on over the empty personal area beside it.
    const GRect& beside = s.footerPersonalArea;
    if (!personal && beside.left >= area.right && beside.bottom < area.top && beside.top > area.bottom)
        area.right = std::max(area.right, beside.right);
    writeLines(area, lines);

    if (personal) {
        writeLines(GRect(s.footerPersonalArea.left, s.footerPersonalArea.bottom, s.footerPersonalArea.right,
                         s.footerPersonalArea.top),
                   {PagesString(kStrGeneratedFor), generatedFor[0], generatedFor[1], generatedFor[2]});
    }
    fTemplatePage->ClearCaches();
    fTemplatePage->SaveContent(true);
}

uint32_t GrPDFReportGenerator::GetCurrentPageIndex() const {
    return fCurrentPageIndex;
}

void GrPDFReportGenerator::NewPage(bool withoutTableHeader) {
    FinishPage();
    const GRect box = fTemplatePage ? fTemplatePage->GetPageBox(GOPage::kMediaBox) : GRect(0, 0, 595.28, 841.89);
    const long index = fReportDocument->GetPageCount();
    fCurrentPage = fReportDocument->InsertPage(index, box);
    fCurrentPageIndex = uint32_t(index);
    if (fTemplatePage) {
        GADict pageDict = fCurrentPage->GetPageDict();
        const GADict templateDict = fTemplatePage->GetPageDict();
        fPageCloneStrategy->NewStartpoint();
        for (const GName& key : templateDict.GetKeys()) {
            if (key == "Parent") continue;
            pageDict.Put(key, fPageCloneStrategy->Clone(templateDict.Get(key)));
        }
        fCurrentPage->ClearCaches();
    }
    fCursor = GetSettings().bodyArea.top;
    MakePageBuilders(fCurrentPageIndex);
    if (GetSettings().newPageForNewChapter) WriteChapterTitle();
    // A page break while the table header itself is written gets no second header.
    if (!withoutTableHeader && !fWritingTableHeader) WriteTableHeaderForChapter();
}

void GrPDFReportGenerator::FinishPage() {
    if (!fCurrentPage) return;
    fCurrentPage->SaveContent(true);
    fCurrentPage.reset();
}

void GrPDFReportGenerator::BeginChapter(bool withoutTableHeader) {
    if (fCurrentChapter >= 0 && fCurrentChapter < kNumChapters) fChapterWritten[fCurrentChapter] = true;
    if (GetSettings().newPageForNewChapter) {
        NewPage(withoutTableHeader);
    } else {
        if (!fCurrentPage) NewPage(true);
        if (fCursor != GetSettings().bodyArea.top) fCursor -= GetChapterGap();
        if (!HasSpaceForChapter()) NewPage(true);
        WriteChapterTitle();
        if (!withoutTableHeader) WriteTableHeaderForChapter();
    }
    AddChapterBookmark();
}

bool GrPDFReportGenerator::HasSpaceForChapter() const {
    const GrPDFReportLayoutSettings& s = GetSettings();
    const double height = s.bodyArea.top - s.bodyArea.bottom;
    if (height <= 0) return true;
    const double needed =
        fCurrentChapter > kChapterPreflight && fCurrentChapter < kNumChapters ? s.spaceNeeded[fCurrentChapter] : 0;
    if ((fCursor - s.bodyArea.bottom) * 100 / height < needed) return false;
    // Whatever share the layout asks for, a title never stands alone at the foot of a page:
    // below it there is room for a table header and the chapter's first rows.
    // A chapter that starts with a drawing keeps the drawing with its title.
    auto line = [](double size, double leading) { return kLineHeightFactor * size + std::max(0.0, leading); };
    const double keep = line(s.titleFontSize, s.titleFontLeading) + line(s.headerFontSize, s.headerFontLeading) +
                        std::max(kRowsKeptWithTitle * line(s.bodyFontSize, s.bodyFontLeading), fKeptWithTitle);
    return fCursor - s.bodyArea.bottom >= std::min(keep, height);
}

void GrPDFReportGenerator::WriteChapterTitle() {
    const GString title = GetChapterTitle(fCurrentChapter);
    const GrPDFReportLayoutSettings& s = GetSettings();
    if (s.newPageForNewChapter) {
        if (title.IsEmpty()) return;
        const int32_t alignment = s.titleAlignment == 1 || s.titleAlignment == 2 ? s.titleAlignment : 0;
        double y = 0;
        fChapterTitleBuilder->PutTextAt(title, alignment, GPoint(s.titleLocation.x, s.titleLocation.y), y);
        return;
    }
    WriteLine(title, *fChapterTitleBuilder);
    fCursor -= GetChapterGap();
}

void GrPDFReportGenerator::AddChapterBookmark() {
    if (!fCurrentPage) return;
    const GRect box = fCurrentPage->GetPageBox(GOPage::kMediaBox);
    GAArray destination(fReportDoc);
    destination.Append(GAObject(fCurrentPage->GetPageDict()));
    destination.AppendName(GName("XYZ"));
    destination.AppendReal(box.left);
    destination.AppendReal(box.top);
    destination.Append(GAObject::Null());
    GADict action(fReportDoc);
    action.PutName("S", GName("GoTo"));
    action.Put("D", destination);
    GOBookmark bookmark(fReportDoc, GetChapterTitle(fCurrentChapter));
    bookmark.SetAction(action);
    fReportDocument->GetBookmarks(true).SetLastChild(bookmark);
}

void GrPDFReportGenerator::WriteTableHeaderForChapter() {
    struct HeaderScope {
        bool& flag;
        bool previous;
        explicit HeaderScope(bool& f) : flag(f), previous(f) { flag = true; }
        ~HeaderScope() { flag = previous; }
    } scope(fWritingTableHeader);
    switch (fCurrentChapter) {
        case kChapterFonts:
            WriteFontTableHeader();
            break;
        case kChapterImages:
            WriteImageTableHeader();
            break;
        case kChapterOPI:
            WriteItemValueHeader(GetSettings().opiColumns, 1);
            break;
        case kChapterColor:
            WriteItemValueHeader(GetSettings().colorColumns, 1);
            break;
        default:
            break;
    }
}

void GrPDFReportGenerator::EmbedReportFonts() {
    // The report's standard fonts (those of the layout and their Polish copies) are written
    // with the installed metric-compatible programs embedded, so that the report looks the
    // same in every reader.
    QPDF& qpdf = fReportDoc.GetQPDF();
    for (QPDFObjectHandle object : qpdf.getAllObjects()) {
        if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font") ||
            !object.getKey("/Subtype").isNameAndEquals("/Type1"))
            continue;
        QPDFObjectHandle descriptor = object.getKey("/FontDescriptor");
        if (descriptor.isDictionary() &&
            (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3")))
            continue;
        try {
            std::shared_ptr<GOFontResource> font = GOFontResource::Create(object);
            if (!font || !font->IsStandard14()) continue;
            std::string path;
            long faceIndex = 0;
            if (!GrBase14FontResource::FindFontFile(GString(font->GetBaseFontName()), path, faceIndex)) continue;
            GOVChangeEmbedFont::EmbedProgram(*font, path, faceIndex);
            // The text was measured with the standard metrics: the descriptor keeps them, so
            // that readers size lines as the report laid them out.
            QPDFObjectHandle embedded = object.getKey("/FontDescriptor");
            auto metrics = GFAFMMetrics::GetStandard14(GFAFMMetrics::GetStandard14Name(font->GetBaseFontName()));
            if (metrics && embedded.isDictionary()) {
                embedded.replaceKey("/Ascent", QPDFObjectHandle::newReal(metrics->GetAscender(), 1));
                embedded.replaceKey("/Descent", QPDFObjectHandle::newReal(metrics->GetDescender(), 1));
                if (metrics->GetCapHeight() > 0)
                    embedded.replaceKey("/CapHeight", QPDFObjectHandle::newReal(metrics->GetCapHeight(), 1));
            }
        } catch (const GException&) {
            // The font stays a standard font that readers supply themselves.
        }
    }
}
