// The visitors that keep a print standard's marks and auxiliary objects, run over PDFs built
// here; outside tools judge what the fixes wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#include "FixRunSupport.h"
#include "GODocument.h"
#include "GOPDFXSupport.h"
#include "GOVCheckPDFXTrapnet.h"
#include "GOVCheckPS.h"
#include "GOVCheckSeparatedPage.h"
#include "GOVCheckfixStrings.h"
#include "GOVCodes.h"
#include "GOVDefaultRemove.h"
#include "GOVDocumentID.h"
#include "GOVObjectMetadata.h"
#include "GOVPDFXVersionKey.h"
#include "GOVPageBoxLayoutVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVTable.h"
#include "GOVViewerPreferences.h"
#include "GOVXMPFileIdentifiers.h"
#include "GOContentPostScript.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace fs = std::filesystem;

namespace {

// Tests append further page entries to this text, so it has to stay a bare run of keys and values
// without the enclosing dictionary brackets.
const char* const kPage = "/MediaBox [0 0 200 200]";

// An XMP packet whose description holds the given properties (XML text inside
// rdf:Description, with the xmpMM and pdfxid prefixes declared).
std::string Packet(const std::string& properties) {
    // The properties go in unescaped, which lets a test pass broken markup on purpose. Only the x,
    // rdf, xmpMM and pdfxid prefixes are declared, so a property with another prefix would need
    // its own declaration.
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
           "xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">" +
           properties + "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// The trailer's /ID as qpdf shows it: the hex digits of its first element (empty when none).
std::string TrailerFirstID(const std::string& path) {
    // The pattern wants both elements present, not empty and shown as lower-case hex. An /ID in
    // any other shape gives the same empty result as a missing one, so callers that cut the result
    // up must check its length first.
    const std::string out = RunTestCommand("qpdf --show-object=trailer " + ShellQuote(path) + " 2>&1").output;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("/ID \\[ <([0-9a-f]+)> <([0-9a-f]+)> \\]"))) return m[1];
    return std::string();
}

// The XMP packet pdfinfo prints, written to a file for xmllint; the packet's text.
std::string PacketOf(const std::string& pdf, const std::string& xmlPath) {
    // Messages on the error stream are dropped because they would end up in the XML and make
    // xmllint reject a good packet. The file is written even when the document has no packet, and
    // it is then empty.
    const std::string xmp = RunTestCommand("pdfinfo -meta " + ShellQuote(pdf) + " 2>/dev/null").output;
    PdfBuilder::WriteFile(xmlPath, xmp);
    return xmp;
}

// Without a schema, xmllint tests only that the file is well-formed; it says nothing about whether
// the properties are the right ones. An empty file fails too.
bool XmllintAccepts(const std::string& path) {
    return RunTestCommand("xmllint --noout " + ShellQuote(path) + " 2>&1").exitCode == 0;
}

// The error stream is merged in, so a qpdf failure shows up in the text that a failed expectation
// prints.
std::string QpdfJson(const std::string& path) {
    return RunTestCommand("qpdf --json " + ShellQuote(path) + " 2>&1").output;
}

// Fixture for tests that build a PDF, run a table of visitors over it and then read the result
// back through command-line tools, so that the writing code is not judged by its own reader alone.
class StandardsAuxVisitors : public FolderFixRunTest {
protected:
    StandardsAuxVisitors() : FolderFixRunTest("stdaux", {"qpdf", "pdfinfo", "xmllint"}) {}
    // A one-page PDF, with an XMP packet when one is given.
    std::string SimplePdf(const std::string& leaf, const std::string& packet = std::string(),
                          const std::string& info = std::string()) {
        // An empty packet leaves /Metadata out of the catalog altogether, and an empty info string
        // sets no information entries. The file has no trailer /ID either, which several tests
        // depend on.
        PdfBuilder pdf;
        // The stream is added while the catalog entry is being built, because the entry needs the
        // object number that AddStream returns.
        if (!packet.empty())
            pdf.SetCatalogEntries("/Metadata " +
                                  std::to_string(pdf.AddStream("/Type /Metadata /Subtype /XML", packet)) + " 0 R");
        if (!info.empty()) pdf.SetInfoEntries(info);
        pdf.AddPage(kPage, "0 0 m 10 10 l S");
        return Write(pdf, leaf);
    }
    // Runs one visitor over a selection of all objects and returns how many entries it logged.
    // Callers hand over a newly made visitor and neither delete it nor use it afterwards. No
    // output path is given, so this is for looking at a file, not for fixing it.
    size_t Count(const std::string& path, GOVisitorBase* visitor) {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(visitor);
        return Run(path, table).size();
    }
};

// XMP file identifiers and the trailer's file identifier ---------------------------------------

// ISO 15930-7 asks the packet for xmpMM:DocumentID, VersionID and RenditionClass; an
// InstanceID is not required (the fix adds one to a packet it writes anyway).
TEST_F(StandardsAuxVisitors, FileIdentifiersAddedAgreeWithTheTrailerAndParse) {
    // The two counts differ by the InstanceID. With only a DocumentID, VersionID and
    // RenditionClass are missing, so the check finds 2, and the fix adds those and an InstanceID,
    // making 3. When just the InstanceID is absent the check finds nothing, and the fix then adds
    // nothing.
    const struct Case {
        const char* name;
        std::string packet;
        size_t missing;  // findings of the check
        size_t added;    // properties the fix adds
    } cases[] = {
        {"no-packet", "", 3, 4},
        {"document-id-only", Packet("<xmpMM:DocumentID>uuid:kept</xmpMM:DocumentID>"), 2, 3},
        {"all-but-rendition",
         Packet("<xmpMM:DocumentID>uuid:a</xmpMM:DocumentID><xmpMM:InstanceID>uuid:b</xmpMM:InstanceID>"
                "<xmpMM:VersionID>7</xmpMM:VersionID>"),
         1, 1},
        {"all-but-instance",
         Packet("<xmpMM:DocumentID>uuid:a</xmpMM:DocumentID><xmpMM:VersionID>7</xmpMM:VersionID>"
                "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>"),
         0, 0},
        {"all-but-version",
         Packet("<xmpMM:DocumentID>uuid:a</xmpMM:DocumentID><xmpMM:InstanceID>uuid:b</xmpMM:InstanceID>"
                "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>"),
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = SimplePdf(std::string(c.name) + ".pdf", c.packet);
        EXPECT_EQ(Count(in, new GOVCheckXMPFileIdentifiers), c.missing);

        GOVTable fix;
        // This selector takes the place of the select-all operator used elsewhere. In the case
        // with nothing missing, the whole fix table has to log nothing.
        fix.Append(new GOVSelectXMPFileIdentifiers);
        fix.Append(Logging(new GOVChangeXMPFileIdentifiers));
        const std::string out = Path(std::string(c.name) + "-fixed.pdf");
        EXPECT_EQ(Run(in, fix, out).size(), c.added);
        // Only the packet without an InstanceID gets here with nothing missing. The fix leaves it
        // alone, so the InstanceID expectation further down would fail for it.
        if (c.missing == 0) continue;
        EXPECT_TRUE(QpdfCheck(out));
        const std::string xmlPath = Path(std::string(c.name) + ".xml");
        const std::string xmp = PacketOf(out, xmlPath);
        EXPECT_TRUE(XmllintAccepts(xmlPath)) << xmp;
        EXPECT_EQ(Count(out, new GOVCheckXMPFileIdentifiers), 0u);
        EXPECT_NE(xmp.find("InstanceID"), std::string::npos) << xmp;

        // A DocumentID the fix made names the document the trailer's permanent ID names.
        const std::string id = TrailerFirstID(out);
        // The identifier has to be 16 bytes, shown as 32 hex digits. The test stops here
        // otherwise, since substr throws when its start lies beyond the end of a shorter string.
        ASSERT_EQ(id.size(), 32u) << id;
        // Groups the digits 8-4-4-4-12 as a UUID is written: 00112233445566778899aabbccddeeff
        // becomes uuid:00112233-4455-6677-8899-aabbccddeeff.
        const std::string uuid = "uuid:" + id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" +
                                 id.substr(16, 4) + "-" + id.substr(20, 12);
        // A count of 3 means there was no packet, so the DocumentID had to be made from the
        // trailer's ID. The other packets bring their own DocumentID, and then the trailer's value
        // must not turn up anywhere, not even in an InstanceID the fix added.
        if (c.missing == 3)
            EXPECT_NE(xmp.find(uuid), std::string::npos) << uuid << "\n" << xmp;
        else
            EXPECT_EQ(xmp.find(uuid), std::string::npos);
        // The one case with two findings is the packet holding just a DocumentID, whose value has
        // to survive the rewrite.
        if (c.missing == 2) {
            EXPECT_NE(xmp.find("uuid:kept"), std::string::npos);
        }
    }
}

// Every check takes part in a standard's verdict: a finding marks the shared flag the
// standard gave it, a clean run leaves the flag as it was.
TEST_F(StandardsAuxVisitors, EveryCheckMarksTheStandardsFlagWhenItReports) {
    const std::string in = SimplePdf("flag-in.pdf");
    GOVTable fix;
    // Both faults are repaired in one run, so that the output passes both checks in the loop below
    // and can serve as the clean example for each.
    fix.Append(new GOVSelectXMPFileIdentifiers);
    fix.Append(new GOVChangeXMPFileIdentifiers);
    fix.Append(new GOVChangeDocumentID);
    const std::string out = Path("flag-fixed.pdf");
    Run(in, fix, out);
    // Factories instead of visitors, because each check is run on two files and needs a new object
    // with a new flag for each of them.
    const std::function<GOVCheck*()> checks[] = {[] { return new GOVCheckXMPFileIdentifiers; },
                                                 [] { return new GOVCheckDocumentID; }};
    for (const auto& make : checks) {
        for (const auto& [path, marked] : {std::pair{in, true}, std::pair{out, false}}) {
            GOVCheck* check = make();
            SCOPED_TRACE(check->GetTitle().GetUTF8() + " on " + path);
            // The flag starts out false, so a true value afterwards can only come from the check.
            // Sharing the pointer keeps the flag readable here after the check has been handed to
            // the table.
            GSmartPtr<bool> status(new bool(false));
            check->SetSharedPDFXCheckStatus(status);
            EXPECT_EQ(Count(path, check) > 0, marked);
            EXPECT_EQ(*status, marked);
        }
    }
}

TEST_F(StandardsAuxVisitors, PacketThatDoesNotParseIsLeftAndTheFailureLogged) {
    // The DocumentID element is closed by a tag of another name, so the packet as a whole is not
    // well-formed.
    const std::string broken = Packet("<xmpMM:DocumentID>uuid:a</xmpMM:Document>");
    const std::string in = SimplePdf("broken.pdf", broken);
    // All three properties count as missing, although the text of a DocumentID is there: nothing
    // can be read from a packet that does not parse.
    EXPECT_EQ(Count(in, new GOVCheckXMPFileIdentifiers), 3u);
    GOVTable fix;
    fix.Append(new GOVSelectXMPFileIdentifiers);
    fix.Append(Logging(new GOVChangeXMPFileIdentifiers));
    std::vector<int32_t> ids;
    const std::string out = Path("broken-fixed.pdf");
    Run(in, fix, out, &ids);
    EXPECT_EQ(ids, std::vector<int32_t>{kStrXMPFileIdentifierNotChanged});
    GODocument doc{GPathName(out)};
    // The comparison is of the whole packet text, so even a reformatted packet would fail. A
    // packet that cannot be parsed must come through the save as it was.
    EXPECT_EQ(doc.GetXMPMetadata().Str(), broken);
}

TEST_F(StandardsAuxVisitors, DocumentIdCheckAndChangeAgreeWithQpdf) {
    const std::string in = SimplePdf("noid.pdf");
    // Precondition for what follows: the builder must write no /ID, otherwise the check would have
    // nothing to report and the change nothing to do.
    ASSERT_TRUE(PdfBuilder::ReadFile(in).find("/ID") == std::string::npos);
    EXPECT_EQ(Count(in, new GOVCheckDocumentID), 1u);

    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    fix.Append(Logging(new GOVChangeDocumentID));
    const std::string out = Path("noid-fixed.pdf");
    const auto logged = Run(in, fix, out);
    ASSERT_EQ(logged.size(), 1u);
    // The logged NewID is the hex text of the identifier, so it can be compared directly with what
    // qpdf reads from the saved trailer.
    const std::string written = logged[0]->GetValue("NewID")->GetString().GetUTF8();
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(TrailerFirstID(out), written);
    EXPECT_EQ(Count(out, new GOVCheckDocumentID), 0u);

    // A sound identifier stays: the fix run again changes nothing, and the saved file keeps
    // the permanent part.
    const std::string again = Path("noid-renewed.pdf");
    EXPECT_TRUE(Run(out, fix, again).empty());
    EXPECT_EQ(TrailerFirstID(again), written);
}

TEST_F(StandardsAuxVisitors, BrokenTrailerIdIsReported) {
    PdfBuilder pdf;
    pdf.AddPage(kPage);
    std::string bytes = pdf.Build();
    // Searches from the end, so that the word is found in the trailer itself and not in something
    // earlier in the file.
    const size_t trailer = bytes.rfind("trailer");
    ASSERT_NE(trailer, std::string::npos);
    // Adds 2 to step past the opening brackets, which makes /ID the first entry of the trailer
    // dictionary. The insertion lies after the objects and the cross-reference table, so the byte
    // offsets recorded for them stay right.
    bytes.insert(bytes.find("<<", trailer) + 2, " /ID [ () () ]");
    const std::string path = Path("emptyid.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(path, bytes));
    // Two empty strings make an /ID that is present but useless. The check must tell this apart
    // from a missing one, hence the look at the Problem value and not just at the count.
    const auto found = LoggedAfterSelectingAll(path, {new GOVCheckDocumentID});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetValue("Problem")->GetString(), GString("invalid file identifier"));
}

// PDF/X version key -------------------------------------------------------------------------

TEST_F(StandardsAuxVisitors, VersionKeyWrittenIsWhatPdfinfoShowsAndTheCheckAccepts) {
    // An empty conformance means the key must be gone from the output, not that it holds an empty
    // value. Only PDF/X-1a:2001 uses a conformance key here, and only the two PDF/X-4 variants are
    // also marked in the XMP packet.
    const struct Case {
        long version;
        const char* key;
        const char* conformance;
        bool inXMP;
    } cases[] = {
        {GOPDFXSupport::kPDFX1a2001, "PDF/X-1:2001", "PDF/X-1a:2001", false},
        {GOPDFXSupport::kPDFX3_2002, "PDF/X-3:2002", "", false},
        {GOPDFXSupport::kPDFX1a2003, "PDF/X-1a:2003", "", false},
        {GOPDFXSupport::kPDFX3_2003, "PDF/X-3:2003", "", false},
        {GOPDFXSupport::kPDFX4, "PDF/X-4", "", true},
        {GOPDFXSupport::kPDFX4p, "PDF/X-4p", "", true},
    };
    // The input claims PDF/X-1a:2001, so every other version has to rewrite or drop a key.
    const std::string in =
        SimplePdf("versionkey.pdf", "", "/GTS_PDFXVersion (PDF/X-1:2001) /GTS_PDFXConformance (PDF/X-1a:2001)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Version 0 is the one the input already claims, so the check is content with it and the
        // change below logs nothing. For the other five versions each of them logs one entry.
        EXPECT_EQ(Count(in, new GOVCheckPDFXVersionKey(c.version)), c.version == 0 ? 0u : 1u);
        GOVTable fix;
        fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        fix.Append(Logging(new GOVChangePDFXVersionKey(c.version)));
        const std::string out = Path("versionkey-" + std::to_string(c.version) + ".pdf");
        EXPECT_EQ(Run(in, fix, out).size(), c.version == 0 ? 0u : 1u);
        EXPECT_TRUE(QpdfCheck(out));
        // The -custom option makes pdfinfo list the information entries it does not know as
        // standard ones, which is where the PDF/X keys appear.
        EXPECT_EQ(PdfInfoValue(out, "GTS_PDFXVersion", "-custom"), c.key);
        EXPECT_EQ(PdfInfoValue(out, "GTS_PDFXConformance", "-custom"), c.conformance);
        const std::string xmlPath = Path("versionkey-" + std::to_string(c.version) + ".xml");
        const std::string xmp = PacketOf(out, xmlPath);
        if (c.inXMP) {
            EXPECT_TRUE(XmllintAccepts(xmlPath));
            // The angle brackets tie the match to the whole text of an element. Without them the
            // key PDF/X-4 would also be found in a packet that says PDF/X-4p.
            EXPECT_NE(xmp.find(std::string(">") + c.key + "<"), std::string::npos) << xmp;
        } else {
            EXPECT_EQ(xmp.find("GTS_PDFXVersion"), std::string::npos);
        }
        EXPECT_EQ(Count(out, new GOVCheckPDFXVersionKey(c.version)), 0u);
    }
}

TEST_F(StandardsAuxVisitors, VersionKeyFollowsTheSharedStatusOfTheStandard) {
    const std::string in = SimplePdf("shared.pdf");
    // A check sharing the status finds the document lacking: the change does not mark it.
    {
        GSmartPtr<bool> failed(new bool(false));
        // The check has to stand before the change in the table, since the change looks at the
        // flag the check sets. The input carries no version key, so the check is sure to report.
        auto* check = SharingStatus(new GOVCheckPDFXVersionKey(GOPDFXSupport::kPDFX3_2003), failed);
        auto* change = SharingStatus(Logging(new GOVChangePDFXVersionKey(GOPDFXSupport::kPDFX3_2003)), failed);
        const std::string out = Path("shared-failed.pdf");
        const std::vector<int32_t> ids = IdsAfterSelectingAll(in, {check, change}, out);
        EXPECT_EQ(ids, (std::vector<int32_t>{kStrPDFXVersionKeyWrong, kStrPDFXVersionKeyNotChanged}));
        EXPECT_EQ(PdfInfoValue(out, "GTS_PDFXVersion", "-custom"), "");
    }
    // A silent change among the fixes and a logging final change: the final one logs.
    {
        // Both changes ask for the same version, so the key is already in place when the final one
        // runs. The shared flag is what carries the news of the silent change over to it, and the
        // expected result is a single entry, not two or none.
        GSmartPtr<bool> changed(new bool(false));
        auto* silent = new GOVChangePDFXVersionKey(GOPDFXSupport::kPDFX4);
        silent->SetLogging(false);
        silent->SetSharedLogVersionChangeStatus(changed);
        auto* final = Logging(new GOVChangePDFXVersionKey(GOPDFXSupport::kPDFX4));
        final->SetSharedLogVersionChangeStatus(changed);
        EXPECT_EQ(IdsAfterSelectingAll(in, {silent, final}, Path("shared-logged.pdf")),
                  std::vector<int32_t>{kStrPDFXVersionKeyChanged});
    }
    // The silent change marks the document, a check after it finds a fault: the final change
    // takes the marks back, in the information dictionary and in the XMP packet.
    {
        // Two flags with separate jobs: one says that a silent change has marked the document, the
        // other that a check has failed. The final change is given both, because it must know of
        // the failure and of the marks it has to withdraw.
        GSmartPtr<bool> changed(new bool(false)), failed(new bool(false));
        auto* silent = new GOVChangePDFXVersionKey(GOPDFXSupport::kPDFX4);
        silent->SetLogging(false);
        silent->SetSharedLogVersionChangeStatus(changed);
        auto* check = new GOVCheckDocumentID;  // the file has no trailer ID
        check->SetSharedPDFXCheckStatus(failed);
        auto* final = Logging(new GOVChangePDFXVersionKey(GOPDFXSupport::kPDFX4));
        final->SetSharedLogVersionChangeStatus(changed);
        final->SetSharedPDFXCheckStatus(failed);
        const std::string out = Path("shared-taken-back.pdf");
        // The order is the point of this case. The check comes after the silent change, so the
        // document is already marked when the fault is found, and the expected log has the check's
        // entry first and the final change's second.
        const std::vector<int32_t> ids = IdsAfterSelectingAll(in, {silent, check, final}, out);
        EXPECT_EQ(ids, (std::vector<int32_t>{kStrDocumentIDMissing, kStrPDFXVersionKeyNotChanged}));
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(PdfInfoValue(out, "GTS_PDFXVersion", "-custom"), "");
        const std::string xmlPath = Path("shared-taken-back.xml");
        const std::string xmp = PacketOf(out, xmlPath);
        EXPECT_TRUE(XmllintAccepts(xmlPath)) << xmp;
        EXPECT_EQ(xmp.find("GTS_PDFXVersion"), std::string::npos) << xmp;
        // With the marks withdrawn, the document counts as unmarked again and the version check
        // reports it.
        EXPECT_EQ(Count(out, new GOVCheckPDFXVersionKey(GOPDFXSupport::kPDFX4)), 1u);
    }
    // A version outside 0 to 5 changes nothing and says so.
    std::vector<int32_t> ids =
        IdsAfterSelectingAll(in, {Logging(new GOVChangePDFXVersionKey(GOPDFXSupport::kPDFAPart2Rules))});
    EXPECT_EQ(ids, std::vector<int32_t>{kStrPDFXVersionKeyNotChanged});
}

// Viewer preferences ------------------------------------------------------------------------

TEST_F(StandardsAuxVisitors, ViewerPreferencesWrittenAreReadBackByQpdf) {
    using V = GOVChangeViewerPreferences;
    PdfBuilder pdf;
    // HideToolbar has nothing to do with page boxes and must survive; PrintArea is there with
    // another value and must be replaced.
    pdf.SetCatalogEntries("/ViewerPreferences << /HideToolbar true /PrintArea /BleedBox >>");
    pdf.AddPage(kPage);
    const std::string in = Write(pdf, "prefs.pdf");
    GDict<V::ViewerPreference, V::PageBox> preferences;
    preferences.Set(V::kViewArea, V::kMediaBox);
    preferences.Set(V::kPrintArea, V::kCropBox);
    preferences.Set(V::kPrintClip, V::PageBox(7));  // no such box: left out
    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    fix.Append(Logging(new V(preferences)));
    const std::string out = Path("prefs-fixed.pdf");
    // Two entries for three requested preferences: ViewArea is added and PrintArea goes from
    // BleedBox to CropBox, while the invalid PrintClip is dropped without a log entry.
    EXPECT_EQ(Run(in, fix, out).size(), 2u);
    EXPECT_TRUE(QpdfCheck(out));
    const std::string json = QpdfJson(out);
    EXPECT_TRUE(std::regex_search(json, std::regex("\"/PrintArea\": \"/CropBox\""))) << json;
    EXPECT_TRUE(std::regex_search(json, std::regex("\"/ViewArea\": \"/MediaBox\"")));
    EXPECT_TRUE(std::regex_search(json, std::regex("\"/HideToolbar\": true")));
    EXPECT_FALSE(std::regex_search(json, std::regex("\"/PrintClip\"")));
    // Run again: nothing left to change.
    EXPECT_TRUE(Run(out, fix).empty());
}

// Trim box of the print standards -------------------------------------------------------------

TEST_F(StandardsAuxVisitors, StandardTrimBoxShowsInPdfinfoAndPassesTheLayoutCheck) {
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 600 800] /CropBox [10 10 590 790]");                          // no finished page
    pdf.AddPage("/MediaBox [0 0 600 800] /TrimBox [-20 0 620 800] /BleedBox [0 0 600 800]");  // trim beyond media
    pdf.AddPage("/MediaBox [0 0 600 800] /ArtBox [50 50 550 750]");                           // art box stands in
    // The margins used below take 12 + 14 = 26 from a width of 20 and 16 + 18 = 34 from a height
    // of 20, so no box remains.
    pdf.AddPage("/MediaBox [0 0 20 20]");                                                     // lengths leave nothing
    const std::string in = Write(pdf, "trim.pdf");
    // Makes a new check for each count, so the input and the output are measured against the same
    // layout rules.
    auto check = [] {
        return new GOVCheckPageBoxLayout(kGOVLayoutSetTrimBox, 0.0, 0.0, GOVPageBoxLayoutRules::eCropIsMedia, 0);
    };
    EXPECT_EQ(Count(in, check()), 3u);  // the art-box page already keeps the layout

    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    fix.Append(Logging(new GOVChangePageBoxLayout(kGOVLayoutSetTrimBox, 3L, true, 12.0, 14.0, 16.0, 18.0)));
    const std::string out = Path("trim-fixed.pdf");
    std::vector<int32_t> ids;
    Run(in, fix, out, &ids);
    // The entries come in page order: pages 1 and 2 are changed, page 3 logs nothing because its
    // art box will do, and page 4 is reported as not set.
    EXPECT_EQ(ids, (std::vector<int32_t>{kStrPageBoxLayoutChanged, kStrPageBoxLayoutChanged, kStrTrimBoxNotSet}));
    EXPECT_TRUE(QpdfCheck(out));
    const struct Expected {
        int page;
        const char* box;
        PdfInfoBox value;
    } expected[] = {
        {1, "TrimBox", {22, 28, 576, 774}},  // the crop box less left 12, right 14, top 16, bottom 18
        {1, "CropBox", {10, 10, 590, 790}},  // untouched
        {2, "TrimBox", {0, 0, 600, 800}},   {3, "ArtBox", {50, 50, 550, 750}},
        {4, "TrimBox", {0, 0, 20, 20}},  // pdfinfo shows the crop box for a page without trim box
    };
    for (const Expected& e : expected) {
        PdfInfoBox box;
        // Stops the test when pdfinfo gives no such box, since the numbers compared below would
        // then mean nothing.
        ASSERT_TRUE(PdfInfoPageBox(out, e.page, e.box, box)) << e.page << " " << e.box;
        EXPECT_DOUBLE_EQ(box.llx, e.value.llx) << e.page << " " << e.box;
        EXPECT_DOUBLE_EQ(box.lly, e.value.lly) << e.page << " " << e.box;
        EXPECT_DOUBLE_EQ(box.urx, e.value.urx) << e.page << " " << e.box;
        EXPECT_DOUBLE_EQ(box.ury, e.value.ury) << e.page << " " << e.box;
    }
    EXPECT_EQ(Count(out, check()), 1u);  // only the page that was left
}

// Object metadata that is not well-formed -------------------------------------------------------

TEST_F(StandardsAuxVisitors, MetadataThatDoesNotParseIsRemovedWhereAsked) {
    PdfBuilder pdf;
    // The rdf:RDF element is left open, so the catalog's packet is broken too. That lets the two
    // cases show whether the catalog is spared.
    const int brokenCatalog = pdf.AddStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta><rdf:RDF></x:xmpmeta>");
    pdf.SetCatalogEntries("/Metadata " + std::to_string(brokenCatalog) + " 0 R");
    // A packet without properties is still well-formed XML, so it must stay.
    const int good = pdf.AddStream("/Type /Metadata /Subtype /XML", Packet(""));
    const int bad = pdf.AddStream("/Type /Metadata /Subtype /XML", "not < xml");
    pdf.AddPage(std::string(kPage) + " /Metadata " + std::to_string(good) + " 0 R");
    pdf.AddPage(std::string(kPage) + " /Metadata " + std::to_string(bad) + " 0 R");
    const std::string in = Write(pdf, "meta.pdf");
    const struct Case {
        bool objectsOnly;
        std::vector<std::string> owners;
        bool catalogKept;
    } cases[] = {{true, {"Page"}, true}, {false, {"Catalog", "Page"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectsOnly);
        GOVTable fix;
        fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        fix.Append(Logging(new GOVChangeRemoveNonWellFormedMetadata(c.objectsOnly)));
        const std::string out = Path(std::string("meta-") + (c.objectsOnly ? "objects" : "all") + ".pdf");
        std::vector<std::string> owners;
        for (const GrLoggedValues* v : Run(in, fix, out)) owners.push_back(v->GetValue("Owner")->GetString().GetUTF8());
        // Sorted because the test is about whose metadata was removed, not about the order in
        // which the visitor came to the owners.
        std::sort(owners.begin(), owners.end());
        EXPECT_EQ(owners, c.owners);
        EXPECT_TRUE(QpdfCheck(out));
        GODocument doc{GPathName(out)};
        // Pages count from 0 here: the first holds the sound packet and the second the broken one,
        // so exactly the second must lose its entry.
        EXPECT_TRUE(doc.GetPage(0)->GetPageDict().Has("Metadata"));
        EXPECT_FALSE(doc.GetPage(1)->GetPageDict().Has("Metadata"));
        EXPECT_EQ(!doc.GetXMPMetadata().IsEmpty(), c.catalogKept);
        // What is left parses (or is the catalog's packet the run was told to leave).
        EXPECT_EQ(Run(out, fix).size(), 0u);
    }
}

// PostScript, trap networks, pre-separated pages ----------------------------------------------

TEST_F(StandardsAuxVisitors, PostScriptIsFoundAndItsRemovalLeavesAValidFile) {
    PdfBuilder pdf;
    const int ps = pdf.AddStream("/Type /XObject /Subtype /PS", "/Times-Roman findfont pop");
    // PostScript comes in here by both routes, as an XObject painted with Do and as a string
    // passed to the PS operator. The line art in front must outlast their removal.
    const std::string content = "q 0 0 m 10 10 l S Q /PS1 Do q (1 1 moveto) PS Q";
    pdf.AddPage(std::string(kPage) + " /Resources << /XObject << /PS1 " + std::to_string(ps) + " 0 R >> >>", content);
    pdf.AddPage(kPage, "0 0 m 5 5 l S");
    const std::string in = Write(pdf, "ps.pdf");
    // Kept as a table of its own because it runs twice, first on the input and later on the fixed
    // file.
    GOVTable check;
    check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    check.Append(new GOVCheckPS);
    const auto found = Run(in, check);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetValue("Kind")->GetString(), GString("PostScript XObject"));
    EXPECT_EQ(found[1]->GetValue("Kind")->GetString(), GString("inline PostScript"));

    // Joins the two object types into one mask, so a single selector picks both kinds and one
    // removal visitor handles them in the same pass.
    GOObjectType types = GOPSXObject::GetClassType();
    types |= GOInlinePS::GetClassType();
    GOVTable fix;
    fix.Append(new GOVSelectType(types));
    fix.Append(Logging(new GOVDefaultRemove(false)));
    const std::string out = Path("ps-fixed.pdf");
    EXPECT_EQ(Run(in, fix, out).size(), 2u);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_TRUE(Run(out, check).empty());
    // The line art stays; the PostScript is gone from the content.
    const std::string qdf = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(out) + " - 2>&1").output;
    EXPECT_NE(qdf.find("10 10 l"), std::string::npos);
    EXPECT_EQ(qdf.find("moveto) PS"), std::string::npos);
    EXPECT_EQ(qdf.find("/PS1 Do"), std::string::npos);
    EXPECT_EQ(PdfInfoValue(out, "Pages"), "2");
}

TEST_F(StandardsAuxVisitors, TrapNetworkProblemsAreReportedOneByOne) {
    // An empty problem list means the trap network is accepted. LastModified is enough by itself,
    // and so are Version and AnnotStates together. The last case has two faults, so it shows that
    // one finding does not hide the next; /Unknown counts as not trapped there, just like /False.
    const struct Case {
        const char* name;
        const char* trapped;     // the information dictionary's /Trapped
        const char* annotation;  // the trap network's own entries
        bool last;               // whether it is the last annotation of the page
        std::vector<std::string> problems;
    } cases[] = {
        {"sound", "/True", "/LastModified (D:20260101)", true, {}},
        {"versioned", "/True", "/Version [1 0 R] /AnnotStates [/N]", true, {}},
        {"untrapped",
         "/False",
         "/LastModified (D:20260101)",
         true,
         {"trap network in a document not marked as trapped"}},
        {"unbound", "/True", "", true, {"trap network without LastModified, or Version and AnnotStates"}},
        {"under a note",
         "/True",
         "/LastModified (D:20260101)",
         false,
         {"trap network is not the last annotation of the page"}},
        {"fauxed",
         "/Unknown",
         "/LastModified (D:20260101) /FontFauxing [5 0 R]",
         true,
         {"trap network in a document not marked as trapped", "trap network substituted fonts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        pdf.SetInfoEntries(std::string("/Trapped ") + c.trapped);
        const int trap =
            pdf.AddObject(std::string("<< /Type /Annot /Subtype /TrapNet /Rect [0 0 200 200] ") + c.annotation + " >>");
        const int note = pdf.AddObject("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] >>");
        // The position in the array is what makes an annotation the last one, whatever its object
        // number. The trap network is created first in all cases, and only this order varies.
        const std::string annots = c.last ? std::to_string(note) + " 0 R " + std::to_string(trap) + " 0 R"
                                          : std::to_string(trap) + " 0 R " + std::to_string(note) + " 0 R";
        pdf.AddPage(std::string(kPage) + " /Annots [" + annots + "]");
        const std::string in = Write(pdf, "trap.pdf");
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVCheckPDFXTrapnet(GOPDFXSupport::kPDFX1a2001));
        std::vector<std::string> problems;
        for (const GrLoggedValues* v : Run(in, table))
            problems.push_back(v->GetValue("Problem")->GetString().GetUTF8());
        // The whole lists are compared, so the order of the findings counts along with their text.
        EXPECT_EQ(problems, c.problems);
    }
}

TEST_F(StandardsAuxVisitors, SeparatedPagesAreReportedWithTheirColorant) {
    PdfBuilder pdf;
    // The object number is kept so that the third page can name this one in its /Pages array.
    // Being listed there does not make a page separated: this one has no SeparationInfo of its own
    // and must not be reported.
    const int cyan = pdf.AddPage(kPage);
    pdf.AddPage(kPage);
    pdf.AddPage(std::string(kPage) + " /SeparationInfo << /Pages [" + std::to_string(cyan) +
                " 0 R] /DeviceColorant /Magenta >>");
    // The colorant may be a string as well as a name, and a string can hold a space. The empty
    // /Pages array does not keep the page from being reported.
    pdf.AddPage(std::string(kPage) + " /SeparationInfo << /Pages [] /DeviceColorant (Spot Blue) >>");
    const std::string in = Write(pdf, "seps.pdf");
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVCheckSeparatedPage);
    std::vector<std::string> colorants;
    for (const GrLoggedValues* v : Run(in, table)) colorants.push_back(v->GetValue("Colorant")->GetString().GetUTF8());
    EXPECT_EQ(colorants, (std::vector<std::string>{"Magenta", "Spot Blue"}));
}

}  // namespace
