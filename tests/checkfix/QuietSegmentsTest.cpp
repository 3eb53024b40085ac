// Steps that may change the document but find nothing to change in it: a removal of rendering
// parameters tells so from the document's dictionaries, and a removal that changes only the
// content of the pages it works on changes nothing until a page is written back. The run then
// counts their segments as no change, so it must see every change they do make.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "FixRunSupport.h"
#include "GOContent.h"
#include "GODocument.h"
#include "GOPDFXSupport.h"
#include "GOVActor.h"
#include "GOVAnnotationVisitors.h"
#include "GOVDocInfoVisitors.h"
#include "GOVDocModelAccess.h"
#include "GOVDocumentDates.h"
#include "GOVExternalContentVisitors.h"
#include "GOVFamilies.h"
#include "GOVICCTagVisitors.h"
#include "GOVInteractiveStandardChecks.h"
#include "GOVMetadataConsistency.h"
#include "GOVMetadataVisitors.h"
#include "GOVOptionalContent.h"
#include "GOVOtherObjectVisitors.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVPageBoxLayoutVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVTrappedFlag.h"
#include "GOVViewerPreferences.h"
#include "GOVXMPFileIdentifiers.h"
#include "GOVXMPSchemaVisitors.h"
#include "GPathName.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"

#include <qpdf/QPDFWriter.hh>

namespace {

class QuietSegments : public FolderFixRunTest {
protected:
    QuietSegments() : FolderFixRunTest("quiet_segments") {}

    // Runs a selection of everything and the fix (the table takes it over) over the document.
    void RunFix(GODocument& doc, GOVisitorBase* fix) {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(fix);
        fDatabase = std::make_unique<GrReportDatabase>();
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), fDatabase.get());
        run.Execute();
    }
};

// The document as a file would hold it now (the same bytes for the same objects).
std::string Written(GODocument& doc) {
    QPDFWriter writer(doc.GetGADoc().GetQPDF());
    writer.setOutputMemory();
    writer.setStaticID(true);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// The fingerprint of what each page's content is read from.
std::vector<uint64_t> PageInputs(GODocument& doc) {
    std::vector<uint64_t> prints;
    for (long p = 0; p < doc.GetNumPages(); ++p)
        prints.push_back(GOVDocModelAccess::PageContentInputs(doc.GetPage(p)->GetPageDict().GetHandle()));
    return prints;
}

// Every removal of a rendering parameter, and the application of transfer functions, says it
// changes nothing exactly when no dictionary of the document holds one of its entries: in a
// graphic-state dictionary of the page, of a form's resources or of an annotation's
// appearance, direct or an object of its own.
TEST_F(QuietSegments, RenderingParameterFixesTellFromEveryDictionaryOfTheDocument) {
    struct Fix {
        const char* name;
        std::function<GOVisitorBase*()> make;
        std::vector<std::string> keys;
    };
    const std::vector<Fix> fixes = {
        {"remove transfer", [] { return new GOVChangeRemoveTR(); }, {"/TR", "/TR2"}},
        {"apply transfer", [] { return new GOVChangeApplyTR(); }, {"/TR", "/TR2"}},
        {"remove halftone", [] { return new GOVChangeRemoveHT(); }, {"/HT"}},
        {"remove halftone origin", [] { return new GOVChangeRemoveHTP(); }, {"/HTP", "/HTO"}},
        {"remove black generation", [] { return new GOVChangeRemoveBG(); }, {"/BG", "/BG2"}},
        {"remove under-colour removal", [] { return new GOVChangeRemoveUCR(); }, {"/UCR", "/UCR2"}},
    };
    // Where an entry stands: "" none, else one of the places below.
    enum Place { kNone, kPage, kFormObject, kAppearance };
    auto build = [&](Place place, const std::string& key) {
        PdfBuilder pdf;
        const std::string entry = place == kNone ? "" : " " + key + " /Default";
        const std::string state = "<< /Type /ExtGState /LW 2" + (place == kPage ? entry : std::string()) + " >>";
        const int formState =
            pdf.AddObject("<< /Type /ExtGState /CA 1" + (place == kFormObject ? entry : std::string()) + " >>");
        const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /ExtGState << "
                                       "/G1 " +
                                           std::to_string(formState) + " 0 R >> >>",
                                       "/G1 gs 0 0 5 5 re f");
        const int appearance = pdf.AddStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /ExtGState << /G1 << /LW 1" +
                (place == kAppearance ? entry : std::string()) + " >> >> >>",
            "/G1 gs 0 0 5 5 re S");
        const int annotation = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 4 /AP << /N " +
                                             std::to_string(appearance) + " 0 R >> >>");
        pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ExtGState << /G0 " + state + " >> /XObject << /Fm " +
                        std::to_string(form) + " 0 R >> >> /Annots [" + std::to_string(annotation) + " 0 R]",
                    "/G0 gs /Fm Do");
        return Write(pdf, "rendering.pdf");
    };
    const std::vector<std::string> allKeys = {"/TR", "/TR2", "/HT", "/HTP", "/HTO", "/BG", "/BG2", "/UCR", "/UCR2"};
    for (Place place : {kNone, kPage, kFormObject, kAppearance}) {
        for (const std::string& key : allKeys) {
            if (place == kNone && key != allKeys.front()) continue;
            GODocument doc{GPathName(build(place, key))};
            for (const Fix& fix : fixes) {
                SCOPED_TRACE(std::string(fix.name) + ", place " + std::to_string(int(place)) + ", " + key);
                std::unique_ptr<GOVisitorBase> visitor(fix.make());
                const bool holds = place != kNone && std::find(fix.keys.begin(), fix.keys.end(), key) != fix.keys.end();
                EXPECT_EQ(visitor->ChangesNothingIn(doc), !holds);
            }
        }
    }
}

// The classes of the content objects of each page, as a content step is given them.
class RecordClasses : public GOVContentCheck {
public:
    explicit RecordClasses(std::shared_ptr<std::vector<std::string>> out)
        : GOVContentCheck(900401), fOut(std::move(out)) {}
    GOV_DECLARE_CLONE(RecordClasses)
    void RunPage(GOVRunScope& scope) override {
        std::string line = "page " + std::to_string(scope.GetPageIndex()) + ":";
        const GOVScopeObjects& objects = scope.GetObjects();
        for (long i = 0; i < objects.GetExtent().numContents; ++i)
            line += std::string(" ") + typeid(*objects.GetContentObject(i)).name();
        fOut->push_back(line);
    }

private:
    std::shared_ptr<std::vector<std::string>> fOut;
};

// A step of the whole document that changes nothing: a barrier between the segments.
class Barrier : public GOVCheck {
public:
    Barrier() : GOVCheck(900402) {}
    GOV_DECLARE_CLONE(Barrier)
    RunKind GetRunKind() const override { return kWholeDocument; }
};

// The removal of PostScript changes only the content of the pages it works on. Two pages draw
// one form that draws a PostScript XObject: the removal on the first of them writes the form
// anew, and the second, whose content the run kept from an earlier segment, is read again
// after that. The PostScript goes once, and no later segment sees it.
TEST_F(QuietSegments, APageWrittenBackByARemovalIsSeenByThePagesAfterIt) {
    PdfBuilder pdf;
    const int ps = pdf.AddStream("/Type /XObject /Subtype /PS", "% PostScript for the printer\n");
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /PS1 " +
                                       std::to_string(ps) + " 0 R >> >>",
                                   "0 0 5 5 re f /PS1 Do");
    const std::string resources = "/MediaBox [0 0 100 100] /Resources << /XObject << /Fm " + std::to_string(form) + " 0 R >> >>";
    pdf.AddPage("/MediaBox [0 0 100 100]", "0 0 10 10 re f");
    pdf.AddPage(resources, "/Fm Do");
    pdf.AddPage(resources, "q /Fm Do Q");
    const std::string path = Write(pdf, "postscript.pdf");

    auto before = std::make_shared<std::vector<std::string>>();
    auto after = std::make_shared<std::vector<std::string>>();
    GOVTable table;
    table.Append(new RecordClasses(before));
    table.Append(new Barrier());
    table.Append(Logging(new GOVRemovePSX()));
    table.Append(new Barrier());
    table.Append(new RecordClasses(after));
    GODocument doc{GPathName(path)};
    fDatabase = std::make_unique<GrReportDatabase>();
    {
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), fDatabase.get());
        run.Execute();
    }
    // One removal: the form of the second page; the third page's form is that form.
    EXPECT_EQ(fDatabase->GetNumLogs(), 1u);
    ASSERT_EQ(before->size(), 3u);
    ASSERT_EQ(after->size(), 3u);
    EXPECT_NE((*before)[2].find("PSXObject"), std::string::npos) << (*before)[2];
    for (const std::string& line : *after) EXPECT_EQ(line.find("PSXObject"), std::string::npos) << line;
}

// The fixes that declare they change nothing a page's content is read from (so that the run
// keeps what it read of the pages without making sure) change the document here, and every
// page's fingerprint stays as it was: page boxes, action entries, JavaScript, viewer
// preferences, the information dictionary, the XMP packet, font metadata, the output intents.
TEST_F(QuietSegments, FixesOfEntriesNoPageIsReadFromLeaveEveryPageFingerprint) {
    PdfBuilder pdf;
    const int fontMetadata = pdf.AddStream("/Type /Metadata /Subtype /XML", "this is <not well-formed XMP");
    const int font =
        pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Metadata " + std::to_string(fontMetadata) + " 0 R >>");
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dcx=\"http://purl.org/dc/elements/1.1/\">"
        "<dcx:format>application/pdf</dcx:format></rdf:Description></rdf:RDF></x:xmpmeta>"
        "<?xpacket end=\"w\"?>";
    const int xmp = pdf.AddStream("/Type /Metadata /Subtype /XML", packet);
    const int script = pdf.AddObject("<< /S /JavaScript /JS (app.alert\\(1\\)) >>");
    const int link = pdf.AddObject(
        "<< /Type /Annot /Subtype /Link /Rect [10 10 50 30] /Border [0 0 0] /A << /S /URI /URI (http://example.com) >> >>");
    const int scripted = pdf.AddObject("<< /Type /Annot /Subtype /Link /Rect [60 10 90 30] /Border [0 0 0] /A " +
                                       std::to_string(script) + " 0 R >>");
    const std::string page = "/MediaBox [0 0 200 200] /Resources << /Font << /F1 " + std::to_string(font) +
                             " 0 R >> >> /Annots [" + std::to_string(link) + " 0 R " + std::to_string(scripted) +
                             " 0 R] /AA << /O << /S /JavaScript /JS (1) >> >>";
    pdf.AddPage(page, "BT /F1 12 Tf 20 100 Td (Hello) Tj ET");
    pdf.AddPage(page, "BT /F1 12 Tf 20 150 Td (World) Tj ET");
    pdf.SetCatalogEntries("/OpenAction " + std::to_string(script) + " 0 R /Metadata " + std::to_string(xmp) + " 0 R");
    pdf.SetInfoEntries("/Title (Info title) /Trapped /Unknown");
    const std::string path = Write(pdf, "entries.pdf");

    using V = GOVChangeViewerPreferences;
    GDict<V::ViewerPreference, V::PageBox> preferences;
    preferences.Set(V::kPrintArea, V::kCropBox);
    const std::vector<std::pair<const char*, std::function<GOVisitorBase*()>>> fixes = {
        {"page box layout", [] { return new GOVChangePageBoxLayout(kGOVLayoutSetTrimBox, 3L, true, 12.0, 14.0, 16.0, 18.0); }},
        {"remove actions", [] { return new GOVChangeRemoveActions(); }},
        {"remove JavaScript", [] { return new GOVChangeRemoveJavascript(); }},
        {"viewer preferences", [&] { return new V(preferences); }},
        {"XMP prefixes", [] { return new GOVChangePDFX4XMPPrefixes(); }},
        {"XMP file identifiers", [] { return new GOVChangeXMPFileIdentifiers(); }},
        {"document dates", [] { return new GOVChangeDocumentDates(); }},
        {"document information", [] { return new GOVChangeDocumentInfo(1, false, GString("Final")); }},
        {"trapped flag", [] { return new GOVChangeTrappedFlag(); }},
        {"metadata consistent", [] { return new GOVChangeMetadataConsistent(false); }},
        {"font metadata", [] { return new GOVChangeFontMetadata(); }},
        {"additional actions", [] { return new GOVChangeAdditionalActions(); }},
        {"output intent", [] { return new GOVChangePDFXOutputIntent(GOPDFXSupport::kPDFX4, true, false, GString("FOGRA39")); }},
    };
    for (const auto& [name, make] : fixes) {
        SCOPED_TRACE(name);
        GODocument doc{GPathName(path)};
        const std::vector<uint64_t> before = PageInputs(doc);
        const std::string was = Written(doc);
        GOVisitorBase* fix = Logging(make());
        EXPECT_TRUE(fix->ChangesNoPageContent());
        RunFix(doc, fix);
        EXPECT_NE(Written(doc), was) << "the fix changed nothing here";
        EXPECT_EQ(PageInputs(doc), before);
    }
}

// A step that finds nothing to change answers so before its segment: moving annotations
// into (or out of) a box, repairing the optional content configuration, removing ICC tags,
// actions and scripts. Where it answers nothing, running it changes nothing; the other cases say it may.
TEST_F(QuietSegments, AnnotationOptionalContentICCTagActionAndScriptFixesTellWhenTheyFindNothing) {
    const std::string icc = PdfBuilder::ReadFile("/usr/share/color/icc/ghostscript/default_rgb.icc");
    ASSERT_FALSE(icc.empty());
    struct Case {
        const char* name;
        std::function<void(PdfBuilder&)> build;
        std::function<GOVisitorBase*()> make;
        bool nothing;
    };
    auto annotated = [](const std::string& rect) {
        return [rect](PdfBuilder& pdf) {
            const int annot = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [" + rect + "] /F 4 >>");
            pdf.AddPage("/MediaBox [0 0 200 200] /TrimBox [20 20 180 180] /Annots [" + std::to_string(annot) + " 0 R]",
                        "0 0 10 10 re f");
        };
    };
    auto plain = [](PdfBuilder& pdf) { pdf.AddPage("/MediaBox [0 0 200 200]", "0 0 10 10 re f"); };
    auto withGroup = [](bool properties) {
        return [properties](PdfBuilder& pdf) {
            const int group = pdf.AddObject("<< /Type /OCG /Name (Layer) >>");
            const std::string g = std::to_string(group) + " 0 R";
            pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Properties << /L " + g + " >> >>",
                        "/OC /L BDC 0 0 10 10 re f EMC");
            if (properties) pdf.SetCatalogEntries("/OCProperties << /OCGs [" + g + "] /D << /Order [" + g + "] >> >>");
        };
    };
    auto tagged = [&icc](bool indexed) {
        return [&icc, indexed](PdfBuilder& pdf) {
            const int profile = pdf.AddStream("/N 3", icc);
            const std::string space = "[/ICCBased " + std::to_string(profile) + " 0 R]";
            pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /CS0 " +
                            (indexed ? "[/Indexed " + space + " 1 <FF000000FF00>]" : space) + " >> >>",
                        indexed ? "/CS0 cs 1 sc 0 0 10 10 re f" : "/CS0 cs 1 0 0 sc 0 0 10 10 re f");
        };
    };
    auto linked = [](const std::string& action, const std::string& catalog) {
        return [action, catalog](PdfBuilder& pdf) {
            const int annot =
                pdf.AddObject("<< /Type /Annot /Subtype /Link /Rect [10 10 50 30] /Border [0 0 0] /A " + action + " >>");
            pdf.AddPage("/MediaBox [0 0 200 200] /Annots [" + std::to_string(annot) + " 0 R]", "0 0 10 10 re f");
            if (!catalog.empty()) pdf.SetCatalogEntries(catalog);
        };
    };
    const std::string uri = "<< /S /URI /URI (http://example.com) >>";
    const std::string script = "<< /S /JavaScript /JS (app.alert\\(1\\)) >>";
    GSet<GOActionTypes::Type> launch;
    launch.AddItem(GOActionTypes::kLaunch);
    using Tag = GOVChangeRemoveICCTagColor;
    const std::vector<Case> cases = {
        {"no annotations", plain, [] { return new GOVMoveObjectsInOutBox(4, true, true); }, true},
        {"an annotation inside the box", annotated("30 30 60 60"), [] { return new GOVMoveObjectsInOutBox(4, true, true); }, true},
        {"an annotation reaching out of the box", annotated("5 30 60 60"), [] { return new GOVMoveObjectsInOutBox(4, true, true); }, false},
        {"an annotation without area", annotated("5 30 5 60"), [] { return new GOVMoveObjectsInOutBox(4, true, true); }, true},
        {"annotations left alone", annotated("5 30 60 60"), [] { return new GOVMoveObjectsInOutBox(4, true, false); }, true},
        {"an annotation in the box to move out", annotated("30 30 60 60"), [] { return new GOVMoveObjectsInOutBox(4, false, true); }, false},
        {"no optional content", plain, [] { return new GOVChangeOptionalContent(15); }, true},
        {"a group without properties", withGroup(false), [] { return new GOVChangeOptionalContent(15); }, false},
        {"a group with properties", withGroup(true), [] { return new GOVChangeOptionalContent(15); }, false},
        {"a group, repairs that add no properties", withGroup(false), [] { return new GOVChangeOptionalContent(4); }, true},
        {"no ICC-based space", plain, [] { return new Tag(Tag::kRemove); }, true},
        {"an ICC-based space", tagged(false), [] { return new Tag(Tag::kRemove); }, false},
        {"an Indexed space over one", tagged(true), [] { return new Tag(Tag::kRemove); }, false},
        {"an ICC-based space, tags kept", tagged(false), [] { return new Tag(Tag::kKeepDifferingFromIntent); }, true},
        {"no actions", plain, [] { return new GOVChangeRemoveActions(); }, true},
        {"a link's action", linked(uri, ""), [] { return new GOVChangeRemoveActions(); }, false},
        {"an opening action", linked(uri, "/OpenAction " + script), [&] { return new GOVChangeRemoveActions(launch); }, true},
        {"a launch action", linked("<< /S /Launch /F (a.exe) >>", ""), [&] { return new GOVChangeRemoveActions(launch); }, false},
        {"no script", linked(uri, ""), [] { return new GOVChangeRemoveJavascript(); }, true},
        {"a script action", linked(script, ""), [] { return new GOVChangeRemoveJavascript(); }, false},
        {"an opening script", linked(uri, "/OpenAction " + script), [] { return new GOVChangeRemoveJavascript(); }, false},
        {"a document script", linked(uri, "/Names << /JavaScript << /Names [(a) " + script + "] >> >>"),
         [] { return new GOVChangeRemoveJavascript(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        c.build(pdf);
        GODocument doc{GPathName(Write(pdf, "nothing.pdf"))};
        GOVisitorBase* fix = Logging(c.make());
        EXPECT_EQ(fix->ChangesNothingIn(doc), c.nothing);
        const std::string was = Written(doc);
        RunFix(doc, fix);
        if (c.nothing) EXPECT_EQ(Written(doc), was);
    }
}

}  // namespace
