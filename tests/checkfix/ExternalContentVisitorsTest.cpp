// The visitors of external content (streams with external data, reference XObjects, file
// specifications, PostScript), run over small PDFs built here; outside tools judge what the
// fixes wrote, and the checks run again over it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FixRunSupport.h"
#include "GOContentPostScript.h"
#include "GOPDFXSupport.h"
#include "GOVCheckPS.h"
#include "GOVExternalContentIDs.h"
#include "GOVExternalContentVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GContainers.h"
#include "GrLoggedValues.h"
#include "ParamCaseName.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "ImageXObjectEntries.h"

namespace fs = std::filesystem;

namespace {

// The page measures 200 by 200 points, and the drawing coordinates below count on that. It holds
// no /Resources, so a helper whose page draws XObjects appends its own after it; giving the key
// here as well would put it in the page dictionary twice.
const char* const kPage = "/MediaBox [0 0 200 200]";
// Two by two samples of one grey byte need four bytes of data, which is the length of the byte
// strings paired with these entries below.
const std::string kGrey2x2 = ImageEntries(2, 2, "/DeviceGray", 8);

// A page drawing a rectangle and the XObject /X1 (object number xobject).
void AddPageWithXObject(PdfBuilder& pdf, int xobject) {
    // The matrix scales a unit square to 100 points and moves it to (50, 50), so /X1 covers 50 to
    // 150 both ways. That suits an image as well as a form with /BBox [0 0 1 1]. The blue
    // rectangle is painted before the q, so it does not depend on /X1 and must survive when a fix
    // takes the XObject's use away.
    pdf.AddPage(std::string(kPage) + " /Resources << /XObject << /X1 " + std::to_string(xobject) + " 0 R >> >>",
                "0 0 1 rg 10 10 50 50 re f q 100 0 0 100 50 50 cm /X1 Do Q");
}

// An XMP packet claiming PDF/A of the given part.
std::string PdfAPacket(int part) {
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
           "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"><pdfaid:part>" +
           std::to_string(part) +
           "</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description></rdf:RDF></x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

// A document whose embedded-files name tree holds one file specification with the entries.
PdfBuilder EmbeddedFile(const std::string& specEntries, int pdfaPart = 0) {
    // Objects are added from the inside out, because a dictionary can refer to another object once
    // its number is known: first the file's stream, then the specification, then the catalog
    // entries.
    PdfBuilder pdf;
    const int file = pdf.AddStream("/Type /EmbeddedFile", "hello");
    // The /EF entry added here is what makes the file an embedded one. The caller's entries supply
    // the names and, where wanted, /AFRelationship, so a case can leave out /UF without touching
    // the rest.
    const int spec =
        pdf.AddObject("<< /Type /Filespec " + specEntries + " /EF << /F " + std::to_string(file) + " 0 R >> >>");
    std::string catalog = "/Names << /EmbeddedFiles << /Names [ (a.txt) " + std::to_string(spec) + " 0 R ] >> >>";
    // With part 0 the document has no metadata and so claims no PDF/A part. With 3 the catalog
    // gets a packet holding <pdfaid:part>3</pdfaid:part>, and the key check then asks for the
    // relationship as well.
    if (pdfaPart)
        catalog += " /Metadata " +
                   std::to_string(pdf.AddStream("/Type /Metadata /Subtype /XML", PdfAPacket(pdfaPart))) + " 0 R";
    pdf.SetCatalogEntries(catalog);
    pdf.AddPage(kPage, "0 0 1 rg 10 10 50 50 re f");
    return pdf;
}

// A page with a link annotation whose action is the given one.
PdfBuilder LinkAction(const std::string& action) {
    PdfBuilder pdf;
    // The border of width 0 keeps the link from drawing a frame, so the page shows just its
    // rectangle. The action text is pasted in as a direct dictionary and must be a complete PDF
    // object.
    const int annot =
        pdf.AddObject("<< /Type /Annot /Subtype /Link /Rect [0 0 20 20] /Border [0 0 0] /A " + action + " >>");
    pdf.AddPage(std::string(kPage) + " /Annots [" + std::to_string(annot) + " 0 R]", "0 0 1 rg 10 10 50 50 re f");
    return pdf;
}

// A reference XObject whose /Ref names the file by the given file specification, drawn on the
// page; with alsoLinked, a link's remote action names the same specification.
PdfBuilder ReferenceXObject(const std::string& fileSpec, bool alsoLinked = false) {
    PdfBuilder pdf;
    int spec = 0;
    std::string specText = fileSpec;
    // Sharing needs an indirect object: if the specification gets number 3, specText becomes "3 0
    // R", and both /Ref and the link's action point to that one object. Without a link the
    // specification is written directly into /Ref.
    if (alsoLinked) {
        spec = pdf.AddObject(fileSpec);
        specText = std::to_string(spec) + " 0 R";
    }
    const int form = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Ref << /F " + specText + " /Page 0 >>", "0 g 0 0 1 1 re f");
    std::string entries = std::string(kPage) + " /Resources << /XObject << /X1 " + std::to_string(form) + " 0 R >> >>";
    // The link makes the same specification reachable from outside the reference XObject. The case
    // using it expects a finding, so being named by a /Ref does not excuse the specification's
    // other uses.
    if (alsoLinked)
        entries += " /Annots [" +
                   std::to_string(pdf.AddObject("<< /Type /Annot /Subtype /Link /Rect [0 0 20 20] /A << /S /GoToR /F " +
                                                specText + " /D [0 /Fit] >> >>")) +
                   " 0 R]";
    pdf.AddPage(entries, "q 100 0 0 100 50 50 cm /X1 Do Q");
    return pdf;
}

// An image XObject with external data (/F), with or without data of its own.
PdfBuilder ExternalImage(bool ownData) {
    PdfBuilder pdf;
    // The sample bytes must not contain a zero byte: the conditional yields a plain C string,
    // whose length ends at the first zero. Both variants keep the same image entries and /F, so
    // they differ in nothing but the stream's data.
    const int image = pdf.AddStream(std::string(kGrey2x2) + " /F (outside.raw)", ownData ? "\x10\x80\xC0\xFF" : "");
    AddPageWithXObject(pdf, image);
    return pdf;
}

PdfBuilder Clean() {
    PdfBuilder pdf;
    const int image = pdf.AddStream(kGrey2x2, "\x10\x80\xC0\xFF");
    AddPageWithXObject(pdf, image);
    return pdf;
}

using VisitorFactory = std::function<GOVisitorBase*()>;

// The cases show what the arguments select. Type 0 judges dictionaries and type 1 strings. State 0
// reports embedded files, 1 reports outside files not confined to reference XObjects, and 2
// reports outside files altogether. The values are captured by copy, since the factory runs long
// after this call has returned.
VisitorFactory FileSpecs(long type, long state) {
    return [type, state] { return new GOVCheckFileSpecs(type, state); };
}

// These are factories and not visitors, so a case gets a fresh visitor when its test runs and no
// state carries over from another case.
const VisitorFactory kStreams = [] { return new GOVCheckExternalStreams; };
const VisitorFactory kReferences = [] { return new GOVCheckReferenceXObjects; };
const VisitorFactory kKeys = [] { return new GOVCheckFileSpecKeys; };

const std::string kRemoteString = "<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>";
// The specification has no /EF, so it names a file outside the document. It is also a dictionary
// where kRemoteString has a plain string, which decides whether type 0 or type 1 of the file
// specification check sees it.
const std::string kLaunchDict = "<< /S /Launch /F << /Type /Filespec /F (run.exe) /UF (run.exe) >> >>";
const std::string kStringSpec = "(other.pdf)";
const std::string kDictSpec = "<< /Type /Filespec /F (other.pdf) /UF (other.pdf) >>";

// The document and the visitor are held as functions, so listing the cases builds neither. The
// name also becomes part of the PDF's file name, so names must still differ once their punctuation
// is replaced.
struct CheckCase {
    const char* name;
    std::function<PdfBuilder()> pdf;
    VisitorFactory visitor;
    std::vector<int32_t> expected;
    const char* file;  // the "File" of the first finding, when one is expected
};

class ExternalContentChecks : public FixRunTest, public ::testing::WithParamInterface<CheckCase> {};

// The test builds the case's PDF, gives the check a shared status flag, runs it behind a
// select-all step, then compares three results: the logged IDs, the flag and the file named by the
// first finding.
TEST_P(ExternalContentChecks, FindExactlyTheFault) {
    const CheckCase& c = GetParam();
    std::string leaf = c.name;
    // Other characters become underscores, since a slash in a name would be read as a folder:
    // "PDF/A-3 file" gives "PDF_A_3_file". The cast matters because isalnum is undefined for
    // negative char values.
    for (char& ch : leaf)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    const std::string path = ::testing::TempDir() + "extcontent_" + leaf + ".pdf";
    ASSERT_TRUE(c.pdf().WriteTo(path));
    // The flag starts false and the test keeps its own pointer to it, so it can be read after the
    // run.
    GSmartPtr<bool> failed(new bool(false));
    GOVisitorBase* visitor = c.visitor();
    // The flag must be handed over before the run. Casting to a reference makes a visitor without
    // this base throw std::bad_cast, where a pointer cast would give null.
    dynamic_cast<GOPDFXSupport::GOPartialPDFXCheck&>(*visitor).SetSharedPDFXCheckStatus(failed);
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(visitor);
    std::vector<int32_t> ids;
    const auto logged = Run(path, table, "", &ids);
    // The vectors are compared in order and with repeats. "embedded file without UF", for example,
    // must log the missing keys before the finding that the file is no PDF/A.
    EXPECT_EQ(ids, c.expected);
    // Every finding marks the standard's shared flag; a clean run leaves it.
    EXPECT_EQ(*failed, !c.expected.empty());
    // When nothing was logged the comparison above has already failed the test, and this guard
    // keeps logged[0] from reading past the end. The ASSERT does the same for a finding that has
    // no "File" value.
    if (c.file && !logged.empty()) {
        ASSERT_NE(logged[0]->GetValue("File"), nullptr);
        EXPECT_EQ(logged[0]->GetValue("File")->GetString().GetUTF8(), c.file);
    }
    std::remove(path.c_str());
}

// Several documents recur under different rules, so a change to one rule shows against the others.
// The embedded file is a finding under state 0 and none under 1 or 2; the launch action is the
// reverse, none under 0 and a finding under 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    ExternalContent, ExternalContentChecks,
    ::testing::Values(
        // Streams with external data.
        CheckCase{"clean streams", Clean, kStreams, {}, nullptr},
        CheckCase{"image data outside", [] { return ExternalImage(false); }, kStreams, {kStrExternalStream}, nullptr},
        CheckCase{"external filter only",
                  [] {
                      // This stream has /FFilter but no /F and carries its own four bytes, so the
                      // external filter key by itself must be enough for a finding.
                      PdfBuilder pdf;
                      AddPageWithXObject(
                          pdf, pdf.AddStream(std::string(kGrey2x2) + " /FFilter /FlateDecode", "\x10\x80\xC0\xFF"));
                      return pdf;
                  },
                  kStreams,
                  {kStrExternalStream},
                  nullptr},
        // Reference XObjects.
        CheckCase{"clean references", Clean, kReferences, {}, nullptr},
        CheckCase{"reference XObject",
                  [] { return ReferenceXObject(kStringSpec); },
                  kReferences,
                  {kStrReferenceXObject},
                  "other.pdf"},
        // No embedding (PDF/A-1).
        CheckCase{"embedded file where none may be",
                  [] { return EmbeddedFile("/F (a.txt) /UF (a.txt)"); },
                  FileSpecs(0, 0),
                  {kStrFileSpecEmbeds},
                  "a.txt"},
        CheckCase{"outside file where embedding is forbidden",
                  [] { return LinkAction(kLaunchDict); },
                  FileSpecs(0, 0),
                  {},
                  nullptr},
        // External files only in reference XObjects (PDF/X-4).
        CheckCase{"embedded file where embedding is required",
                  [] { return EmbeddedFile("/F (a.txt) /UF (a.txt)"); },
                  FileSpecs(0, 1),
                  {},
                  nullptr},
        CheckCase{"launch names an outside file",
                  [] { return LinkAction(kLaunchDict); },
                  FileSpecs(0, 1),
                  {kStrFileSpecExternalOutsideReference},
                  "run.exe"},
        CheckCase{"remote action string",
                  [] { return LinkAction(kRemoteString); },
                  FileSpecs(1, 1),
                  {kStrFileSpecExternalOutsideReference},
                  "other.pdf"},
        CheckCase{
            "strings are not dictionaries", [] { return LinkAction(kRemoteString); }, FileSpecs(0, 1), {}, nullptr},
        CheckCase{
            "reference XObject string", [] { return ReferenceXObject(kStringSpec); }, FileSpecs(1, 1), {}, nullptr},
        CheckCase{
            "reference XObject dictionary", [] { return ReferenceXObject(kDictSpec); }, FileSpecs(0, 1), {}, nullptr},
        CheckCase{"reference XObject target also linked",
                  [] { return ReferenceXObject(kDictSpec, true); },
                  FileSpecs(0, 1),
                  {kStrFileSpecExternalOutsideReference},
                  "other.pdf"},
        // Nothing outside the document (PDF/X-1a, PDF/X-3).
        CheckCase{"reference XObject where nothing may be outside",
                  [] { return ReferenceXObject(kStringSpec); },
                  FileSpecs(1, 2),
                  {kStrFileSpecExternal},
                  "other.pdf"},
        CheckCase{"launch where nothing may be outside",
                  [] { return LinkAction(kLaunchDict); },
                  FileSpecs(0, 2),
                  {kStrFileSpecExternal},
                  "run.exe"},
        CheckCase{"embedded file where nothing may be outside",
                  [] { return EmbeddedFile("/F (a.txt) /UF (a.txt)"); },
                  FileSpecs(0, 2),
                  {},
                  nullptr},
        // Keys of embedded files' specifications (PDF/A-2 and later); below PDF/A-3 the
        // embedded text file is itself no PDF/A file.
        CheckCase{"embedded file with both names",
                  [] { return EmbeddedFile("/F (a.txt) /UF (a.txt)"); },
                  kKeys,
                  {kStrEmbeddedFileNotPDFA},
                  "a.txt"},
        CheckCase{"embedded file without UF",
                  [] { return EmbeddedFile("/F (a.txt)"); },
                  kKeys,
                  {kStrFileSpecKeysMissing, kStrEmbeddedFileNotPDFA},
                  "a.txt"},
        CheckCase{"PDF/A-2 file needs no relationship",
                  [] { return EmbeddedFile("/F (a.txt) /UF (a.txt)", 2); },
                  kKeys,
                  {kStrEmbeddedFileNotPDFA},
                  "a.txt"},
        CheckCase{"PDF/A-3 file without relationship",
                  [] { return EmbeddedFile("/F (a.txt) /UF (a.txt)", 3); },
                  kKeys,
                  {kStrFileSpecRelationshipMissing},
                  "a.txt"},
        CheckCase{"PDF/A-3 file with relationship",
                  [] { return EmbeddedFile("/F (a.txt) /UF (a.txt) /AFRelationship /Data", 3); },
                  kKeys,
                  {},
                  nullptr},
        CheckCase{"unknown type finds nothing", [] { return LinkAction(kRemoteString); }, FileSpecs(7, 2), {}, nullptr},
        CheckCase{"unknown rule finds nothing", [] { return LinkAction(kRemoteString); }, FileSpecs(1, 9), {}, nullptr},
        CheckCase{"outside file has no keys to check", [] { return LinkAction(kLaunchDict); }, kKeys, {}, nullptr}),
    ParamCaseName());

class ExternalContentFixes : public FolderFixRunTest {
protected:
    ExternalContentFixes() : FolderFixRunTest("extcontent", {"qpdf", "pdfimages", "pdftoppm"}) {}
    // The selection step goes in before the fix, because it decides which objects the fix may
    // change. Logging is switched on since callers judge the fix by the returned IDs, in the order
    // they were logged.
    std::vector<int32_t> Fix(const std::string& in, const std::string& out, GOVisitorBase* select, GOVisitorBase* fix) {
        fix->SetLogging(true);
        GOVTable table;
        table.Append(select);
        table.Append(fix);
        std::vector<int32_t> ids;
        Run(in, table, out, &ids);
        return ids;
    }
    // Returns how many findings the check logs over the whole document. It takes a new visitor per
    // call, so the same kind of check can be run on the input and again on the output.
    size_t Count(const std::string& path, GOVisitorBase* check) {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(check);
        return Run(path, table).size();
    }
};

struct ExternalFixCase {
    const char* name;
    std::function<PdfBuilder()> pdf;
    std::vector<int32_t> expected;
    size_t imagesAfter;    // images pdfimages lists in the written file
    size_t externalAfter;  // streams with external data the check finds in it
};

class ExternalStreamFixes : public ExternalContentFixes, public ::testing::WithParamInterface<ExternalFixCase> {};

// The written file is judged apart from the fix's own report: qpdf checks its structure, pdfimages
// counts its images, the external stream check runs over it again, and its rendering is compared
// with the input's.
TEST_P(ExternalStreamFixes, LeaveNoExternalDataThatCanGo) {
    const ExternalFixCase& c = GetParam();
    const std::string in = Write(c.pdf(), "in.pdf");
    const std::string before = PdfBuilder::Fingerprint(in);
    const std::string out = (fDir / "out.pdf").string();
    EXPECT_EQ(
        Fix(in, out, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll), new GOVChangeRemoveExternalStreams),
        c.expected);
    EXPECT_EQ(PdfBuilder::Fingerprint(in), before);  // the input stays as it was
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(PdfImagesList(out).size(), c.imagesAfter);
    // The count is not zero for each case: the metadata stream has no data to fall back on, so the
    // fix reports it as not mended and the check must still find it.
    EXPECT_EQ(Count(out, new GOVCheckExternalStreams), c.externalAfter);
    // The rectangle drawn beside the image is still there.
    EXPECT_LT(RenderDifference(in, out), 8.0);
}

// What happens depends on what is left without the outside data. An image with its own samples
// loses the reference and stays, an image without them loses its use on the page, and an empty
// form keeps its place.
INSTANTIATE_TEST_SUITE_P(
    ExternalContent, ExternalStreamFixes,
    ::testing::Values(
        ExternalFixCase{
            "image with data of its own", [] { return ExternalImage(true); }, {kStrExternalDataDropped}, 1, 0},
        ExternalFixCase{
            // Its page is not checked completely: the image has no data to read.
            "image without data of its own", [] { return ExternalImage(false); },
            {kGOVStrPageNotRead, kStrExternalImageUseRemoved}, 0, 0},
        ExternalFixCase{"form without data of its own",
                        [] {
                            // An empty content stream is a valid form that paints nothing, so
                            // dropping the reference is enough and the use on the page need not
                            // go.
                            PdfBuilder pdf;
                            AddPageWithXObject(
                                pdf, pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /F (form.ps)", ""));
                            return pdf;
                        },
                        {kStrExternalDataDropped},
                        0,
                        0},
        ExternalFixCase{"metadata without data of its own",
                        [] {
                            // Starting from the clean document keeps its one good image, hence one
                            // image afterwards. The external data sits in the catalog's metadata,
                            // which no page draws.
                            PdfBuilder pdf = Clean();
                            pdf.SetCatalogEntries(
                                "/Metadata " +
                                std::to_string(pdf.AddStream("/Type /Metadata /Subtype /XML /F (meta.xml)", "")) +
                                " 0 R");
                            return pdf;
                        },
                        {kStrExternalStreamNotMended},
                        1,
                        1},
        ExternalFixCase{"clean file", Clean, {}, 1, 0}),
    ParamCaseName());

// PostScript is placed at two levels, in the page and in a form it draws, and in three shapes: a
// PS XObject, a form marked /Subtype2 /PS, and strings passed to the PS operator.
TEST_F(ExternalContentFixes, PostScriptGoesFromPagesAndFormsAndTheRestIsDrawnAsBefore) {
    PdfBuilder pdf;
    const int psx = pdf.AddStream("/Type /XObject /Subtype /PS", "0 0 moveto 100 100 lineto stroke");
    const int older =
        pdf.AddStream("/Type /XObject /Subtype /Form /Subtype2 /PS /BBox [0 0 1 1]", "0 0 moveto 1 1 lineto stroke");
    // The form names the same PostScript XObject as the page but through its own resources, so the
    // fix has to work inside the form too. The green square after the PostScript must still be
    // drawn.
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /P1 " +
                                       std::to_string(psx) + " 0 R >> >>",
                                   "/P1 Do (inside) PS 0 1 0 rg 60 60 30 30 re f");
    pdf.AddPage(std::string(kPage) + " /Resources << /XObject << /P1 " + std::to_string(psx) + " 0 R /P2 " +
                    std::to_string(older) + " 0 R /F1 " + std::to_string(form) + " 0 R >> >>",
                "0 0 1 rg 10 10 50 50 re f /P1 Do (showpage) PS /P2 Do /F1 Do");
    const std::string in = Write(pdf, "ps.pdf");
    // The five are three on the page (/P1, the inline string, /P2) and two in the form (/P1, the
    // inline string). This also proves the input holds something to remove before the fix is
    // judged.
    EXPECT_EQ(Count(in, new GOVCheckPS), 5u);

    const std::string out = (fDir / "ps-out.pdf").string();
    // The two class types are combined as bits in one selection, so XObjects and inline PostScript
    // both reach the fix.
    const auto ids =
        Fix(in, out, new GOVSelectType(GOPSXObject::GetClassType() | GOInlinePS::GetClassType()), new GOVRemovePSX);
    // The order follows the drawing: /P1, the inline string and /P2 on the page, then /P1 and the
    // inline string inside /F1, which the page draws last.
    EXPECT_EQ(ids, (std::vector<int32_t>{kStrPostScriptXObjectRemoved, kStrInlinePostScriptRemoved,
                                         kStrPostScriptXObjectRemoved, kStrPostScriptXObjectRemoved,
                                         kStrInlinePostScriptRemoved}));
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(Count(out, new GOVCheckPS), 0u);
    EXPECT_LT(RenderDifference(in, out), 1.0);
    // No PostScript stream is left in the written file.
    const std::string json = RunTestCommand("qpdf --json " + ShellQuote(out)).output;
    // The checks above look at what pages draw, while this search covers the objects in the file,
    // so a stream left behind unused would show. The closing quote limits the match to names
    // ending in /PS, whether under /Subtype or /Subtype2.
    EXPECT_EQ(json.find("/PS\""), std::string::npos);
}

TEST_F(ExternalContentFixes, PostScriptOutsideTheSelectionStays) {
    PdfBuilder pdf;
    pdf.AddPage(kPage, "0 0 1 rg 10 10 50 50 re f (showpage) PS");
    const std::string in = Write(pdf, "ps-unselected.pdf");
    const std::string out = (fDir / "ps-unselected-out.pdf").string();
    // The page has inline PostScript but the selection takes PS XObjects alone, so the fix gets
    // nothing to work on and must log nothing. The count on the output then shows that the inline
    // string is still there.
    EXPECT_EQ(Fix(in, out, new GOVSelectType(GOPSXObject::GetClassType()), new GOVRemovePSX), std::vector<int32_t>{});
    EXPECT_EQ(Count(out, new GOVCheckPS), 1u);
}

}  // namespace
