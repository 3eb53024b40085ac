#pragma once
// A page of text for the edit operation tests: a PDF written in the test with one text
// object per line, opened with the page's content held in memory, split into one text
// object per character and made into an edit text laid out in a rectangle.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "GADocSaveParams.h"
#include "GEncoding.h"
#include "GFResourceFolders.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GODocument.h"
#include "GOFontFactory.h"
#include "GOFontResource.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOVChangeSplitInCharacters.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GtxDefaultTextMetrics.h"
#include "GtxEditText.h"
#include "GtxEditTextLayoutFactory.h"
#include "GtxTextInfo.h"
#include "HeldPageRun.h"

inline void SetUpTextFontFolders() {
    GFResourceFolders::SetFolder("CMap", GPathName("/usr/share/poppler/cMap"));
    GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
}

// One text of a source page: the string, its font ("Helvetica", "Times-Roman", "IPAGothic"),
// size and baseline start.
struct SourceText {
    std::u16string text;
    std::string font = "Helvetica";
    double size = 10;
    GPoint at;
};

// Writes a page of the size with the texts, each one text object, and returns the file.
inline std::string WriteSourcePdf(const std::string& leaf, const std::vector<SourceText>& texts, double width = 400,
                                  double height = 400) {
    const std::string bytes = ContentBuilder::OnePage("", "", width, height);
    QPDF doc;
    doc.setSuppressWarnings(true);
    doc.processMemoryFile(leaf.c_str(), bytes.data(), bytes.size());
    QPDFObjectHandle page = QPDFPageDocumentHelper(doc).getAllPages().at(0).getObjectHandle();
    GOContentInterpreter interpreter(std::make_shared<GOContentResourceCache>());
    std::unique_ptr<GOPageContent> content = interpreter.InterpretPage(page);
    // One font resource per font name, shared by the texts that use it.
    std::map<std::string, std::shared_ptr<GOFontResource>> fonts;
    for (const SourceText& source : texts) {
        std::shared_ptr<GOFontResource>& font = fonts[source.font];
        if (!font)
            font = source.font == "IPAGothic"
                       ? GOFontFactory::CreateSystemFont(GString(source.font), doc, GOFontFactory::eEmbedFull, true)
                       : GOFontFactory::CreateBase14Font(GString(source.font), &GWinAnsiEncoding::GetInstance(), doc);
        GOGraphicState state;
        state.SetFont(font);
        state.SetFontSize(source.size);
        auto text = std::make_unique<GOText>(GString(source.text), state);
        text->SetStartMatrix(GMatrix(1, 0, 0, 1, source.at.x, source.at.y));
        content->Append(std::move(text));
    }
    GOContentWriter::SavePage(*content, true);
    const std::string path = ContentBuilder::TempFile(leaf);
    QPDFWriter writer(doc, path.c_str());
    writer.write();
    return path;
}

// The first page of a file, its content held between table runs.
class EditTextPage {
public:
    explicit EditTextPage(const std::string& path)
        : fDocument(GPathName(path)), fPage(fDocument.GetPage(0)), fAccess(fDocument, fPage) {}

    GOPageContent& Content() { return fPage->GetContent(); }
    void Run(GOVTable& table) { fAccess.Run(table); }

    // The page's texts in content order (forms left out).
    std::vector<GOText*> Texts() {
        std::vector<GOText*> texts;
        for (size_t i = 0; i < Content().GetCount(); ++i)
            if (auto* t = dynamic_cast<GOText*>(Content().GetObject(i))) texts.push_back(t);
        return texts;
    }

    // Every text becomes one text per character, at the same place.
    void SplitInCharacters() {
        GOVTable table;
        table.Append(new GOVSelectType(GOTextBase::GetClassType()));
        table.Append(new GOVChangeSplitInCharacters());
        Run(table);
    }

    // An edit text of the page's texts, laid out in the rectangle (paragraph kind) with the
    // first baseline one size below its top, turned by the angle (degrees).
    std::unique_ptr<GtxEditText> MakeEditText(const GRect& rect, int alignment, double size, double angle = 0) {
        GtxTextInfoReport report(0);
        GtxGatherTextItemsVisitor gatherer(0, &report);
        gatherer.GatherContent(Content());
        std::unique_ptr<GtxEditTextLayout> layout(
            GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateEditTextLayoutInRect(
                GtxEditTextLayoutType(1, alignment), rect, size, 0, 0, GetLineSpacingFactor() * size, angle));
        if (!layout) return nullptr;
        return GtxEditText::FromTextInfoReport(report, GMatrix(), *layout);
    }

    // Lays the edit text out again and measures its glyphs from the moved texts.
    void Reflow(GtxEditText& edit) {
        GOVTable table;
        edit.Reflow(table);
        edit.UpdateGlyphs(table);
        Run(table);
    }

    // Writes the document (with the page as the runs left it) to a file of that name.
    std::string Save(const std::string& leaf) {
        const std::string path = ContentBuilder::TempFile(leaf);
        fDocument.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(path)));
        return path;
    }

private:
    GODocument fDocument;
    std::shared_ptr<GOPage> fPage;
    HeldPageAccess fAccess;
};
