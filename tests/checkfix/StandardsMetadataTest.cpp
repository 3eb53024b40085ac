// The metadata checks and fixes that the PDF/X and PDF/A items run: XMP packets built in the
// test with one fault each; fixed files judged by qpdf and xmllint and by the check run again.
#include <gtest/gtest.h>

#include <memory>
#include <zlib.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "FixRunSupport.h"
#include "GContainers.h"
#include "GODocument.h"
#include "GOPDFXSupport.h"
#include "GOVDocInfoVisitors.h"
#include "GOVFileStructureVisitors.h"
#include "GOVMetadataConsistency.h"
#include "GOVMetadataVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVCheckfixStrings.h"
#include "GOVStandardsIDs.h"
#include "GOVTable.h"
#include "GOVXMPSchemaVisitors.h"
#include "GOVXMPSupport.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "ParamCaseName.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "DeflateData.h"

namespace stdvis_metadata {

// The begin attribute holds the three UTF-8 bytes of U+FEFF, the usual byte-order mark of an XMP
// packet header. Since Encoded later decodes whole packets, these bytes also reach its three-byte
// branch. It is the default start of Packet; the "bytes attribute" case passes another header in
// its place.
const char* const kPacketStart = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
const char* const kPacketEnd = "\n<?xpacket end=\"w\"?>";

// An XMP packet with one rdf:Description holding the body; ns adds namespace declarations.
std::string Packet(const std::string& body, const std::string& ns = "", const std::string& start = kPacketStart) {
    // The text is joined without escaping, so body and ns must already be valid XML, or broken on
    // purpose. ns lands inside the start tag after a space, so a caller can pass ordinary property
    // attributes there as well as declarations, as the "attribute property" case does with
    // ex:Mood. An empty ns leaves a harmless blank before the closing bracket.
    return start +
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" " +
           ns + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>" + kPacketEnd;
}

// The namespace constants are complete xmlns attributes without surrounding blanks. Whoever joins
// two of them must put a space in between, as kAllNs does, or the start tag is no longer
// well-formed.
const char* const kXMPNs = "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"";
const char* const kDCNs = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
const char* const kPDFNs = "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"";
const char* const kPDFAIDNs = "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"";
// A valid metadata date under the xmp prefix. Most cases use it as neutral content that no check
// here objects to, so a packet holding it needs kXMPNs, or a longer list containing it, in its ns
// argument.
const std::string kDated = "<xmp:MetadataDate>2026-01-02T10:00:00Z</xmp:MetadataDate>";

// A one-page document; with a packet, the catalog's metadata stream (entries of its
// dictionary in metadataEntries); info gives the information dictionary's entries.
PdfBuilder Document(const std::string& packet, const std::string& info = "",
                    const std::string& metadataEntries = "/Type /Metadata /Subtype /XML") {
    // The stream bytes are written as given, so a caller who names a filter in metadataEntries
    // must pass data already encoded for it: the deflated cases pair /Filter /FlateDecode with
    // Deflate(...).
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 200 200]", "0 0 1 rg 10 10 50 50 re f");
    // An empty packet means no metadata stream at all rather than an empty stream: the catalog
    // gets no /Metadata entry and metadataEntries is ignored. That is how the cases for missing
    // metadata are built.
    if (!packet.empty())
        b.SetCatalogEntries("/Metadata " + std::to_string(b.AddStream(metadataEntries, packet)) + " 0 R");
    // With empty info the builder is not given any entries, which the consistency cases use to
    // test a packet without counterparts, for example "XMP title needs info".
    if (!info.empty()) b.SetInfoEntries(info);
    return b;
}

// The catalog's packet of a file, extracted by qpdf alone.
std::string PacketByQpdf(const std::string& path) {
    // The walk goes from the trailer to /Root, then to /Metadata, then to the decoded stream data.
    // It bypasses the library under test, so a fault in the library's own reading cannot hide a
    // fault in its writing.
    std::smatch m;
    // The output is kept in a named variable because the match results hold iterators into the
    // searched string. They are read on a later line, so the string has to live at least that
    // long.
    const std::string trailer = RunTestCommand("qpdf --show-object=trailer " + ShellQuote(path)).output;
    // The pattern needs an indirect reference with generation 0. For "/Root 1 0 R" the first group
    // is "1", which becomes the object number of the next qpdf call. Without a match the function
    // returns an empty string.
    if (!std::regex_search(trailer, m, std::regex("/Root (\\d+) 0 R"))) return "";
    const std::string root = RunTestCommand("qpdf --show-object=" + m[1].str() + " " + ShellQuote(path)).output;
    // A document without catalog metadata ends here with an empty string.
    // InformationFixWritesInformationAndXMP relies on this to show that a document without a
    // packet did not gain one. The match object is reused, so the root number must have been taken
    // from it before this line.
    if (!std::regex_search(root, m, std::regex("/Metadata (\\d+) 0 R"))) return "";
    // The filtered data is the stream after its filters are undone, so callers can compare XML
    // text even if the saved file compresses the stream.
    return RunTestCommand("qpdf --show-object=" + m[1].str() + " --filtered-stream-data " + ShellQuote(path)).output;
}

// xmllint's verdict on a packet.
::testing::AssertionResult WellFormedByXmllint(const std::string& packet) {
    // The path is the same for each call, so the file is overwritten each time. That is fine as
    // long as the verdict is read at once, as it is here, and tests sharing one temporary
    // directory do not run at the same moment.
    const std::string path = ::testing::TempDir() + "stdvis_packet.xml";
    PdfBuilder::WriteFile(path, packet);
    // xmllint writes its complaints to standard error; the redirection merges them into the output
    // so that they appear in the failure message. The option --noout keeps the document itself
    // from being printed.
    const auto r = RunTestCommand("xmllint --noout " + ShellQuote(path) + " 2>&1");
    // An empty packet counts as a failure whatever the tool returns, so a file whose packet
    // PacketByQpdf could not find does not pass as well-formed.
    if (r.exitCode == 0 && !packet.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xmllint: " << r.output << "\n" << packet;
}

using VisitorFactory = std::function<GOVisitorBase*()>;

// The tests of this fixture follow one pattern: build a file with Write, run visitors over it with
// Ids, compare the ids, then read details of the same run with Value. Ids replaces fLogged on each
// call, so details must be read before the next run.
class StandardMetadata : public FixRunTest {
protected:
    void SetUp() override {
        // The base class is set up first because this override replaces its SetUp; without the
        // explicit call the base preparation would not run.
        FixRunTest::SetUp();
        RequireTools("qpdf", "xmllint");
    }

    std::string Write(const std::string& name, const PdfBuilder& b) {
        // The name becomes part of the path, so a second call with the same name overwrites the
        // first file. Case names may contain blanks and commas, which is why commands that take
        // such a path quote it with ShellQuote.
        const std::string path = ::testing::TempDir() + "stdvis_md_" + name + ".pdf";
        // An EXPECT is needed here: the ASSERT macros of GoogleTest return without a value and so
        // do not compile in a function that returns a string. A failed write is recorded and the
        // test goes on with the path.
        EXPECT_TRUE(b.WriteTo(path));
        return path;
    }

    // Runs the visitors (after a selection of everything); the message ids of the findings.
    std::vector<int32_t> Ids(const std::string& path, std::initializer_list<GOVisitorBase*> visitors,
                             const std::string& saveTo = "") {
        // The table lives for this call alone, while fLogged is read after it has returned. The
        // values that Run hands back must therefore not belong to the table.
        GOVTable table;
        // The selection comes before the visitors because a check sees what is selected at its
        // place in the table. A selecting visitor among the arguments can then narrow this
        // selection for those after it, which CheckAndSelectionAgree uses.
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        // The visitors run in the order of the list, and tests with several checks expect their
        // findings in that order. The callers pass them as fresh bare pointers and neither delete
        // nor use them afterwards.
        for (GOVisitorBase* v : visitors) table.Append(v);
        std::vector<int32_t> ids;
        // An empty saveTo is used for runs that only check; the tests of fixes pass a path and
        // then judge the file written there. The ids and the logged values come from the same run,
        // so tests read finding i of the returned ids through Value(i, ...).
        fLogged = Run(path, table, saveTo, &ids);
        return ids;
    }

    std::string Value(size_t finding, const char* name) const {
        if (finding >= fLogged.size() || !fLogged[finding]->GetValue(name)) return "<none>";
        return fLogged[finding]->GetValue(name)->GetString().GetUTF8();
    }

    // Bare pointers to the values logged by the latest call of Ids; the fixture does not free
    // them.
    std::vector<const GrLoggedValues*> fLogged;
};

// The checks of the metadata streams, one fault each.
struct StreamCase {
    // The name also goes into the path of the test file through Write, so it should stay distinct
    // within the suite and free of slashes.
    const char* name;
    // A function instead of a finished document, so the file is built when the test runs. Good can
    // be named directly here, while the other cases use lambdas.
    std::function<PdfBuilder()> file;
    // Each call makes a new visitor. A stored pointer would not do, because the visitor is handed
    // to a table that lasts for one run.
    VisitorFactory visitor;
    // The expected ids in order; an empty list means the check has to stay silent.
    std::vector<int32_t> expected;
};

class MetadataStreamChecks : public StandardMetadata, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(MetadataStreamChecks, ReportExactlyTheFault) {
    const StreamCase& c = GetParam();
    // The whole list is compared, so an additional or repeated finding fails the test just as a
    // missing one does.
    EXPECT_EQ(Ids(Write(c.name, c.file()), {c.visitor()}), c.expected);
}

const VisitorFactory kPresent = [] { return new GOVCheckMetadataPresent; };
const VisitorFactory kWellFormed = [] { return new GOVCheckMetadataWellFormed; };
const VisitorFactory kType = [] { return new GOVCheckMetadataType; };
const VisitorFactory kFilter = [] { return new GOVCheckMetadataFilter; };
// With true the check judges the catalog's stream alone. The same untyped page stream that kType
// reports gives no finding with this factory, while a catalog stream without /Subtype still does.
// kFilterOfCatalog makes the same distinction for filters.
const VisitorFactory kTypeOfCatalog = [] { return new GOVCheckMetadataType(true); };
const VisitorFactory kFilterOfCatalog = [] { return new GOVCheckMetadataFilter(true); };
const VisitorFactory kDate = [] { return new GOVCheckMetadataDate; };
const VisitorFactory kDeprecated = [] { return new GOVCheckDeprecatedXMPAttr; };

// The counterpart to the faulty files: a dated, typed and unfiltered packet in the catalog. Each
// check in the stream suite has a case that expects no finding on it, so a change to this document
// affects all of them.
PdfBuilder Good() {
    return Document(Packet(kDated, kXMPNs));
}

// A conforming document whose page has a metadata stream of its own, with the entries given.
PdfBuilder WithOwnPageMetadata(const std::string& entries, const std::string& data) {
    // Good already has one page, so the stream belongs to a second page. The catalog's stream is
    // without fault, which means a finding can come from the page's stream alone.
    PdfBuilder b = Good();
    const int md = b.AddStream(entries, data);
    // The stream is added before the page because the page dictionary has to name its object
    // number.
    b.AddPage("/MediaBox [0 0 200 200] /Metadata " + std::to_string(md) + " 0 R", "");
    return b;
}

PdfBuilder WithPageMetadata(const std::string& packet) {
    // There is no catalog metadata here, unlike in WithOwnPageMetadata, so a finding shows that
    // the check also reaches streams attached to pages.
    PdfBuilder b;
    const int md = b.AddStream("/Type /Metadata /Subtype /XML", packet);
    b.AddPage("/MediaBox [0 0 200 200] /Metadata " + std::to_string(md) + " 0 R", "");
    return b;
}

// Most checks appear with one file they accept and at least one they report. The pairs that differ
// only in the visitor, such as "page metadata deflated" with and without "catalog judged", fix the
// scope of the rule: the same file gives one finding and then none.
INSTANTIATE_TEST_SUITE_P(
    StandardMetadata, MetadataStreamChecks,
    ::testing::Values(
        StreamCase{"present", Good, kPresent, {}},
        StreamCase{"missing", [] { return Document(""); }, kPresent, {kStrMetadataMissing}},
        StreamCase{"well formed", Good, kWellFormed, {}},
        StreamCase{"broken XML",
                   [] { return Document(Packet("<xmp:CreateDate>", kXMPNs)); },
                   kWellFormed,
                   {kStrMetadataNotWellFormed}},
        StreamCase{"XML without RDF",
                   [] { return Document("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"); },
                   kWellFormed,
                   {kStrMetadataNotWellFormed}},
        StreamCase{"broken page metadata",
                   [] { return WithPageMetadata("<x:xmpmeta"); },
                   kWellFormed,
                   {kStrMetadataNotWellFormed}},
        StreamCase{"no metadata at all", [] { return Document(""); }, kWellFormed, {}},
        StreamCase{"typed", Good, kType, {}},
        StreamCase{"no subtype",
                   [] { return Document(Packet(kDated, kXMPNs), "", "/Type /Metadata"); },
                   kType,
                   {kStrMetadataType}},
        StreamCase{"page metadata untyped",
                   [] {
                       // The stream has no dictionary entries of its own, but its packet is valid.
                       // The finding therefore concerns the missing type and not the content.
                       PdfBuilder b;
                       const int md = b.AddStream("", Packet(kDated, kXMPNs));
                       b.AddPage("/MediaBox [0 0 200 200] /Metadata " + std::to_string(md) + " 0 R", "");
                       return b;
                   },
                   kType,
                   {kStrMetadataType}},
        // The PDF/A rules name the catalog's metadata stream only.
        StreamCase{"page metadata untyped, catalog judged",
                   [] { return WithOwnPageMetadata("", Packet(kDated, kXMPNs)); },
                   kTypeOfCatalog,
                   {}},
        StreamCase{"catalog metadata without subtype, catalog judged",
                   [] { return Document(Packet(kDated, kXMPNs), "", "/Type /Metadata"); },
                   kTypeOfCatalog,
                   {kStrMetadataType}},
        StreamCase{"typed, catalog judged", Good, kTypeOfCatalog, {}},
        StreamCase{"unfiltered", Good, kFilter, {}},
        StreamCase{"page metadata deflated",
                   [] {
                       // The data is really deflated, so the filter entry is truthful and the
                       // stream can be decoded. What the check reports is the presence of a
                       // filter, not damaged data.
                       return WithOwnPageMetadata("/Type /Metadata /Subtype /XML /Filter /FlateDecode",
                                                  Deflate(Packet(kDated, kXMPNs)));
                   },
                   kFilter,
                   {kStrMetadataFiltered}},
        StreamCase{"page metadata deflated, catalog judged",
                   [] {
                       return WithOwnPageMetadata("/Type /Metadata /Subtype /XML /Filter /FlateDecode",
                                                  Deflate(Packet(kDated, kXMPNs)));
                   },
                   kFilterOfCatalog,
                   {}},
        StreamCase{"deflated, catalog judged",
                   [] {
                       return Document(Deflate(Packet(kDated, kXMPNs)), "",
                                       "/Type /Metadata /Subtype /XML /Filter /FlateDecode");
                   },
                   kFilterOfCatalog,
                   {kStrMetadataFiltered}},
        StreamCase{"deflated",
                   [] {
                       return Document(Deflate(Packet(kDated, kXMPNs)), "",
                                       "/Type /Metadata /Subtype /XML /Filter /FlateDecode");
                   },
                   kFilter,
                   {kStrMetadataFiltered}},
        StreamCase{"dated", Good, kDate, {}},
        StreamCase{"no metadata date", [] { return Document(Packet("", kXMPNs)); }, kDate, {kStrMetadataDateMissing}},
        StreamCase{"invalid metadata date",
                   [] { return Document(Packet("<xmp:MetadataDate>yesterday</xmp:MetadataDate>", kXMPNs)); },
                   kDate,
                   {kStrMetadataDateMissing}},
        StreamCase{"current forms", Good, kDeprecated, {}},
        StreamCase{"bytes attribute",
                   [] {
                       // The header differs from the default in the added bytes attribute alone;
                       // the body is the accepted one, so the finding must come from the header.
                       return Document(Packet(kDated, kXMPNs,
                                              "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\" "
                                              "bytes=\"1024\"?>\n"));
                   },
                   kDeprecated,
                   {kStrDeprecatedXMPAttr}},
        StreamCase{"nested description is a value",
                   [] {
                       // The inner rdf:Description has no rdf:about, but it stands inside a
                       // property as its value. The case keeps the rule for missing rdf:about
                       // limited to descriptions at the top level, which the next case tests.
                       return Document(Packet(kDated + "<xmpMM:DerivedFrom><rdf:Description stRef:documentID=\"uuid:1\"/>"
                                                       "</xmpMM:DerivedFrom>",
                                              std::string(kXMPNs) +
                                                  " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" "
                                                  "xmlns:stRef=\"http://ns.adobe.com/xap/1.0/sType/ResourceRef#\""));
                   },
                   kDeprecated,
                   {}},
        StreamCase{"description without about",
                   [] {
                       std::string p = Packet(kDated, kXMPNs);
                       // The 13 characters are rdf:about="" (12) and the blank after it. If Packet
                       // ever writes the attribute differently, find returns npos and replace
                       // throws std::out_of_range, so the case fails instead of silently testing
                       // an unchanged packet.
                       p.replace(p.find("rdf:about=\"\" "), 13, "");
                       return Document(p);
                   },
                   kDeprecated,
                   {kStrDeprecatedXMPAttr}}),
    ParamCaseName());

// Font metadata: the check reports only the packet that is no XMP (PDF/A asks every metadata
// stream to be XMP; the /Type and /Subtype rule names the catalog's stream). The fix removes
// the broken packet and gives the untyped one its type; the check then passes.
TEST_F(StandardMetadata, FontMetadataIsRepaired) {
    // The objects are built from the inside out, streams, descriptors, fonts and then the page,
    // because each one refers to the object number of the one before. Neither the catalog nor the
    // page has metadata, so whatever the test counts later belongs to the fonts.
    PdfBuilder b;
    const int broken = b.AddStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta");
    const int untyped = b.AddStream("", Packet(kDated, kXMPNs));
    const int fd1 =
        b.AddObject("<< /Type /FontDescriptor /FontName /A /Flags 32 /Metadata " + std::to_string(broken) + " 0 R >>");
    const int fd2 =
        b.AddObject("<< /Type /FontDescriptor /FontName /B /Flags 32 /Metadata " + std::to_string(untyped) + " 0 R >>");
    const int f1 = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor " +
                               std::to_string(fd1) + " 0 R >>");
    const int f2 = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FontDescriptor " +
                               std::to_string(fd2) + " 0 R >>");
    // The page both lists the two fonts in its resources and shows text with each of them, so
    // neither font is merely an unused object.
    b.AddPage("/MediaBox [0 0 200 200] /Resources << /Font << /F1 " + std::to_string(f1) + " 0 R /F2 " +
                  std::to_string(f2) + " 0 R >> >>",
              "BT /F1 12 Tf 10 10 Td (a) Tj /F2 12 Tf (b) Tj ET");
    const std::string path = Write("fontmd", b);
    EXPECT_EQ(Ids(path, {new GOVCheckFontMetadata}), (std::vector<int32_t>{kStrFontMetadata}));
    // The broken packet's finding (a packet that is XMP but untyped is not reported).
    EXPECT_NE(Value(0, "Problem"), "<none>");
    // The one reported problem must not mention /Type. Together with the count of one this shows
    // that the finding is about the broken packet and that the untyped stream was left unreported.
    EXPECT_EQ(Value(0, "Problem").find("/Type"), std::string::npos) << Value(0, "Problem");
    const std::string fixed = ::testing::TempDir() + "stdvis_md_fontmd_fixed.pdf";
    // The fix does more than the check reports: it logs two changes, one for the broken packet it
    // removes and one for the untyped stream it completes, although the check above had a single
    // finding.
    EXPECT_EQ(Ids(path, {new GOVChangeFontMetadata}, fixed),
              (std::vector<int32_t>{kStrFontMetadataChanged, kStrFontMetadataChanged}));
    EXPECT_TRUE(QpdfCheck(fixed));
    // qpdf sees one font metadata stream left, typed as XMP.
    const std::string json = RunTestCommand("qpdf --json=2 --json-key=qpdf " + ShellQuote(fixed)).output;
    // Counts occurrences of a piece of text in qpdf's JSON form of the file. The search resumes
    // one character after each hit, and the loop ends when find returns npos, so an absent text
    // gives 0.
    const auto count = [&json](const std::string& what) {
        size_t n = 0;
        for (size_t at = json.find(what); at != std::string::npos; at = json.find(what, at + 1)) ++n;
        return n;
    };
    // The input had two /Metadata keys, one in each font descriptor. One key left means the
    // descriptor of the broken packet lost its reference while the other kept its own.
    EXPECT_EQ(count("\"/Metadata\":"), 1u) << json;
    EXPECT_EQ(count("\"/Subtype\": \"/XML\""), 1u) << json;  // the broken one is no longer written
    EXPECT_EQ(Ids(fixed, {new GOVCheckFontMetadata}), std::vector<int32_t>{});
    // The general stream checks are run over the fixed file as well, so the repaired stream has to
    // satisfy their rules and not just the font check.
    EXPECT_EQ(Ids(fixed, {new GOVCheckMetadataType, new GOVCheckMetadataWellFormed}), std::vector<int32_t>{});
}

// Information dictionary against XMP packet.
struct ConsistencyCase {
    // Used as part of the file name too, so it should be distinct within the suite.
    const char* name;
    const char* info;
    std::string xmp;  // body of the description, or empty for no packet
    // When false, a value present in one place alone is accepted and only conflicting values
    // count: "author only in info" gives nothing, while "other title" is still reported.
    bool reportMissing;
    // The direction in which counterparts are demanded. With 1 an information entry needs its XMP
    // property, with 2 an XMP property needs its information entry, and 0 asks for both. Author in
    // the dictionary and title in the packet thus give one finding with 1 or 2 and two with 0.
    long location;
    // Leaves dates out of the comparison: the pair of dates that "other instant" reports gives no
    // finding in "dates ignored".
    bool ignoreDates;
    std::vector<int32_t> expected;
    // The default lets most cases omit it. It has to stay the last member, because the cases are
    // filled by position and a member after it could not be left to its own default in the same
    // way.
    bool compareTrapped = true;
};

const std::string kAllNs = std::string(kDCNs) + " " + kXMPNs + " " + kPDFNs;

// Builds a title in the form XMP gives it, a language alternative with an x-default item. The text
// is inserted without escaping, so it must not contain characters with a meaning in XML.
std::string Title(const char* t) {
    return std::string("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">") + t + "</rdf:li></rdf:Alt></dc:title>";
}

class MetadataConsistency : public StandardMetadata, public ::testing::WithParamInterface<ConsistencyCase> {};

TEST_P(MetadataConsistency, CheckAndSelectionAgree) {
    const ConsistencyCase& c = GetParam();
    // An empty xmp leaves out the metadata stream altogether; it does not write a packet with an
    // empty description.
    const std::string path = Write(c.name, Document(c.xmp.empty() ? "" : Packet(c.xmp, kAllNs), c.info));
    EXPECT_EQ(Ids(path, {new GOVCheckMetadataConsistent(c.reportMissing, c.location, c.ignoreDates,
                                                         c.compareTrapped)}),
              c.expected);
    // The selection picks the document exactly when the check reports it; the check after
    // it sees only what is selected.
    const auto selected = Ids(path, {new GOVSelectMetadataConsistent(c.reportMissing, c.location, c.ignoreDates,
                                                                     c.compareTrapped),
                                     new GOVCheckMetadataPresent});
    // The presence check reports a document only if it is selected and has no packet. A consistent
    // document is not selected, and a selected one with a packet has nothing missing, so both give
    // an empty list. "no packet, XMP asked" is the remaining combination: expected has one id, xmp
    // is empty, and selected must not be empty.
    EXPECT_EQ(selected.empty(), c.expected.empty() || !c.xmp.empty());
}

// Dates are compared as instants, not as text: 12:00 at +01'00' equals 11:00Z, so that pair
// agrees, while 12:00Z is an hour later and conflicts. Text is compared exactly, so "Report " with
// a trailing blank differs from "Report". A missing packet counts as missing counterparts, and
// only where those are asked for.
INSTANTIATE_TEST_SUITE_P(
    StandardMetadata, MetadataConsistency,
    ::testing::Values(
        ConsistencyCase{"same title", "/Title (Report)", Title("Report"), true, 0, false, {}},
        ConsistencyCase{"other title", "/Title (Report)", Title("Memo"), false, 0, false, {kStrMetadataInconsistent}},
        ConsistencyCase{
            "XMP title with a space", "/Title (Report)", Title("Report "), false, 0, false, {kStrMetadataInconsistent}},
        ConsistencyCase{"author only in info", "/Author (Ann)", Title("x"), false, 0, false, {}},
        ConsistencyCase{
            "author needs XMP", "/Author (Ann)", Title("x"), true, 1, false, {kStrMetadataCounterpartMissing}},
        ConsistencyCase{"XMP title needs info", "", Title("x"), true, 2, false, {kStrMetadataCounterpartMissing}},
        ConsistencyCase{"info author not asked", "/Title (x) /Author (Ann)", Title("x"), true, 2, false, {}},
        ConsistencyCase{"both ways",
                        "/Author (Ann)",
                        Title("x"),
                        true,
                        0,
                        false,
                        {kStrMetadataCounterpartMissing, kStrMetadataCounterpartMissing}},
        ConsistencyCase{"same instant",
                        "/CreationDate (D:20260101120000+01'00')",
                        "<xmp:CreateDate>2026-01-01T11:00:00Z</xmp:CreateDate>",
                        false,
                        0,
                        false,
                        {}},
        ConsistencyCase{"other instant",
                        "/CreationDate (D:20260101120000+01'00')",
                        "<xmp:CreateDate>2026-01-01T12:00:00Z</xmp:CreateDate>",
                        false,
                        0,
                        false,
                        {kStrMetadataInconsistent}},
        ConsistencyCase{"dates ignored",
                        "/CreationDate (D:20260101120000+01'00')",
                        "<xmp:CreateDate>2026-01-01T12:00:00Z</xmp:CreateDate>",
                        false,
                        0,
                        true,
                        {}},
        ConsistencyCase{"trapped",
                        "/Trapped /True",
                        "<pdf:Trapped>False</pdf:Trapped>",
                        false,
                        0,
                        false,
                        {kStrMetadataInconsistent}},
        // PDF/A-1's pairs (ISO 19005-1 6.7.3) leave /Trapped out: neither a missing
        // pdf:Trapped nor another value counts there.
        ConsistencyCase{"trapped needs XMP", "/Trapped /False", Title("x"), true, 1, false,
                        {kStrMetadataCounterpartMissing}},
        ConsistencyCase{"trapped not paired, missing", "/Trapped /False", Title("x"), true, 1, false, {}, false},
        ConsistencyCase{"trapped not paired, other value",
                        "/Trapped /True",
                        "<pdf:Trapped>False</pdf:Trapped>",
                        true,
                        1,
                        false,
                        {},
                        false},
        ConsistencyCase{"producer", "/Producer (P 1)", "<pdf:Producer>P 1</pdf:Producer>", true, 0, false, {}},
        ConsistencyCase{"no packet", "/Title (Report)", "", false, 0, false, {}},
        ConsistencyCase{
            "no packet, XMP asked", "/Title (Report)", "", true, 1, false, {kStrMetadataCounterpartMissing}}),
    ParamCaseName());

// The change makes both places agree; the winner decides conflicting values.
TEST_F(StandardMetadata, ChangeSynchronisesInformationAndXMP) {
    // The input covers the three situations of a pair: the title is in both places with different
    // values, the producer is in the packet alone, and author, creation date and trapped are in
    // the dictionary alone.
    const std::string path =
        Write("sync", Document(Packet(Title("XMP title") + "<pdf:Producer>Maker 2</pdf:Producer>", kAllNs),
                               "/Title (Info title) /Author (Ann) /CreationDate (D:20260101120000Z) /Trapped /False"));
    // Both rounds start from the same unfixed file and save under different names, so the second
    // round does not see what the first one wrote.
    for (bool xmpWins : {false, true}) {
        const std::string fixed =
            ::testing::TempDir() + "stdvis_md_sync_" + std::string(xmpWins ? "xmp" : "info") + ".pdf";
        const auto ids = Ids(path, {new GOVChangeMetadataConsistent(xmpWins)}, fixed);
        // The count is the same for either winner. The choice affects the direction of the title
        // alone; the other four have a single source and are copied to where they are missing.
        EXPECT_EQ(ids.size(), 5u);  // title, author, producer, creation date, trapped
        EXPECT_TRUE(QpdfCheck(fixed));
        const std::string packet = PacketByQpdf(fixed);
        EXPECT_TRUE(WellFormedByXmllint(packet));
        // Missing counterparts are asked for in both directions here. This is stricter than
        // looking for conflicts and would also find a value that was not copied across.
        EXPECT_EQ(Ids(fixed, {new GOVCheckMetadataConsistent(true, 0, false)}), std::vector<int32_t>{});
        // The braces matter: with round ones this line would declare a function taking a GPathName
        // instead of opening the file.
        GODocument doc{GPathName(fixed)};
        const std::string title = xmpWins ? "XMP title" : "Info title";
        EXPECT_EQ(doc.GetInfo(GName("Title")).GetUTF8(), title);
        // The value comes from the packet even in the round where the information dictionary wins,
        // since the winner decides conflicts and a lone value is no conflict.
        EXPECT_EQ(doc.GetInfo(GName("Producer")).GetUTF8(), "Maker 2");
        GString value;
        // The property is looked up by namespace URI in the bytes qpdf extracted, so the test
        // reads what is in the saved file, whatever prefix the fix chose.
        EXPECT_TRUE(GOVXMPSupport::GetProperty(GBuffer(packet), GOVXMPSupport::kNsDC, "title", value));
        EXPECT_EQ(value.GetUTF8(), title);
        EXPECT_TRUE(GOVXMPSupport::GetProperty(GBuffer(packet), GOVXMPSupport::kNsDC, "creator", value));
        EXPECT_EQ(value.GetUTF8(), "Ann");
        EXPECT_TRUE(GOVXMPSupport::GetProperty(GBuffer(packet), GOVXMPSupport::kNsXMP, "CreateDate", value));
        // The first 19 characters are the date and the time to the second, from "2026" to the last
        // "00". Cutting there leaves open how the fix writes the time zone.
        EXPECT_EQ(value.GetUTF8().substr(0, 19), "2026-01-01T12:00:00");
        EXPECT_TRUE(GOVXMPSupport::GetProperty(GBuffer(packet), GOVXMPSupport::kNsPDF, "Trapped", value));
        // The dictionary holds the name /False, while the packet holds plain text; the change has
        // to translate one form into the other.
        EXPECT_EQ(value.GetUTF8(), "False");
    }
}

// A packet that does not parse is not touched: the change logs a failure for what it could
// not write and still fills the information dictionary from nothing.
TEST_F(StandardMetadata, ChangeLeavesBrokenPacketAlone) {
    // The element is never closed and its prefix is not declared, so the packet cannot be parsed.
    // The title exists in the dictionary alone and would have to be written to the packet.
    const std::string path = Write("syncbroken", Document("<x:xmpmeta>broken", "/Title (T)"));
    const std::string fixed = ::testing::TempDir() + "stdvis_md_syncbroken_fixed.pdf";
    // The returned ids are not needed, because the test looks at the logged values of this run
    // through fLogged.
    Ids(path, {new GOVChangeMetadataConsistent(false)}, fixed);
    ASSERT_EQ(fLogged.size(), 1u);
    EXPECT_EQ(Value(0, "InfoKey"), "Title");
    // The saved stream must hold the very bytes of the input. A fix that replaced an unreadable
    // packet with a new one would discard content it could not interpret.
    EXPECT_EQ(PacketByQpdf(fixed), "<x:xmpmeta>broken");
}

// The prefix rules by standard: PDF/X-4 asks for the preferred prefix of every predefined
// schema; PDF/A (part 1 as well as 2 and later) allows any prefix for a predefined schema's
// namespace URI and requires only the prefixes of PDF/A's own schemas.
TEST_F(StandardMetadata, PrefixRulesFollowTheStandard) {
    // This identification is added to the bodies that do not test the pdfaid prefix themselves. It
    // uses the required prefix and so adds no finding under any of the three sets of rules.
    const std::string pdfaid = "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>";
    const struct Case {
        const char* name;
        std::string body, ns;
        // Two lists serve three standards: x4 is expected for PDF/X-4, and pdfa2 for the rules of
        // PDF/A-1 as well as PDF/A-2, because the comparison below picks x4 for PDF/X-4 and pdfa2
        // for the rest.
        std::vector<std::string> x4, pdfa2;  // "prefix>expected" of each finding
    } cases[] = {
        {"preferred",
         "<xmpMM:DocumentID>uuid:1</xmpMM:DocumentID>" + pdfaid,
         "xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"",
         {},
         {}},
        {"older xapMM",
         "<xapMM:DocumentID>uuid:1</xapMM:DocumentID>" + pdfaid,
         "xmlns:xapMM=\"http://ns.adobe.com/xap/1.0/mm/\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"",
         {"xapMM>xmpMM"},
         {}},
        {"any prefix for dc and xmp",
         "<d:format>application/pdf</d:format><x1:CreatorTool>T</x1:CreatorTool>" + pdfaid,
         "xmlns:d=\"http://purl.org/dc/elements/1.1/\" xmlns:x1=\"http://ns.adobe.com/xap/1.0/\" "
         "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"",
         {"d>dc", "x1>xmp"},
         {}},
        {"pdfaid under another prefix",
         "<id:part>2</id:part><id:conformance>B</id:conformance>",
         "xmlns:id=\"http://www.aiim.org/pdfa/ns/id/\"",
         {"id>pdfaid"},
         {"id>pdfaid"}},
        {"extension container under another prefix",
         "<ext:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><pdfaSchema:schema>S</pdfaSchema:schema>"
         "</rdf:li></rdf:Bag></ext:schemas>" +
             pdfaid,
         "xmlns:ext=\"http://www.aiim.org/pdfa/ns/extension/\" xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
         "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"",
         {"ext>pdfaExtension"},
         {"ext>pdfaExtension"}},
    };
    // The loop variable has to be a reference, because the file name below is formed from its
    // distance to the start of the array; a copy would have an unrelated address.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            Write(std::string("prefixrules_") + std::to_string(&c - cases), Document(Packet(c.body, c.ns)));
        // Makes sure the input itself is sound first. Otherwise a missing declaration in a case
        // could pass for a prefix problem, or hide one.
        ASSERT_TRUE(WellFormedByXmllint(PacketByQpdf(path)));
        for (long standard : {long(GOPDFXSupport::kPDFX4), long(GOPDFXSupport::kPDFAPart1Rules),
                              long(GOPDFXSupport::kPDFAPart2Rules)}) {
            SCOPED_TRACE("standard " + std::to_string(standard));
            // The check stays a bare pointer because it is handed to Ids below, while the clone
            // never enters a table and is freed here by its unique_ptr. The clone has to be made
            // before that call, since the test does not touch the check after it.
            auto* check = new GOVCheckPDFX4XMPPrefixes;
            check->SetStandard(standard);
            // (The clone the table runs keeps the rules.)
            std::unique_ptr<GOVisitorBase> clone(check->CreateClone());
            EXPECT_EQ(static_cast<GOVCheckPDFX4XMPPrefixes*>(clone.get())->GetStandard(), standard);
            Ids(path, {check});
            std::vector<std::string> found;
            // Joins what was found and what is required into one text per finding, for example
            // "xapMM>xmpMM". Comparing the lists tests number, order and content at once.
            for (size_t i = 0; i < fLogged.size(); ++i)
                found.push_back(Value(i, "Prefix") + ">" + Value(i, "Expected"));
            EXPECT_EQ(found, standard == GOPDFXSupport::kPDFX4 ? c.x4 : c.pdfa2);
        }
    }
}

// Preferred prefixes of the predefined schemas.
TEST_F(StandardMetadata, PrefixesAreCheckedSelectedAndRewritten) {
    // dc under the prefix "d", and another namespace holding the prefix "pdf".
    const std::string packet = Packet(
        "<d:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T</rdf:li></rdf:Alt></d:title>"
        "<pdf:Rating>5</pdf:Rating><p:Producer>Maker</p:Producer>",
        "xmlns:d=\"http://purl.org/dc/elements/1.1/\" xmlns:pdf=\"http://example.com/rating/\" "
        "xmlns:p=\"http://ns.adobe.com/pdf/1.3/\"");
    // Two prefixes are wrong here, d for the Dublin Core namespace and p for the PDF namespace.
    // Correcting the second is the harder part, since the wanted prefix pdf is already bound to an
    // unrelated namespace that has to give way without losing its Rating.
    const std::string path = Write("prefixes", Document(packet));
    // The extra parentheses around the expected vector are needed: the preprocessor does not treat
    // braces as grouping, so the comma between the ids would otherwise split the macro's argument.
    EXPECT_EQ(Ids(path, {new GOVCheckPDFX4XMPPrefixes}), (std::vector<int32_t>{kStrXMPPrefix, kStrXMPPrefix}));
    // Joining the two values tests them in order: "dc" for the first finding and "pdf" for the
    // second.
    EXPECT_EQ(Value(0, "Expected") + Value(1, "Expected"), "dcpdf");
    EXPECT_EQ(Ids(path, {new GOVSelectPDFX4XMPPrefixes, new GOVCheckMetadataPresent}), std::vector<int32_t>{});
    const std::string fixed = ::testing::TempDir() + "stdvis_md_prefixes_fixed.pdf";
    EXPECT_EQ(Ids(path, {new GOVChangePDFX4XMPPrefixes}, fixed),
              (std::vector<int32_t>{kStrXMPPrefixesChanged, kStrXMPPrefixesChanged}));
    EXPECT_TRUE(QpdfCheck(fixed));
    const std::string out = PacketByQpdf(fixed);
    EXPECT_TRUE(WellFormedByXmllint(out));
    // The text is searched for the prefixed tags because this part of the test is about spelling.
    // A lookup by namespace would succeed with the old prefixes too.
    EXPECT_NE(out.find("<dc:title>"), std::string::npos) << out;
    EXPECT_NE(out.find("<pdf:Producer>Maker</pdf:Producer>"), std::string::npos) << out;
    EXPECT_EQ(Ids(fixed, {new GOVCheckPDFX4XMPPrefixes}), std::vector<int32_t>{});
    // Every value survived, under its namespace.
    GString value;
    EXPECT_TRUE(GOVXMPSupport::GetProperty(GBuffer(out), GOVXMPSupport::kNsDC, "title", value));
    EXPECT_EQ(value.GetUTF8(), "T");
    // The foreign namespace lost the prefix pdf, but its property must still be found under its
    // own URI. The test does not prescribe which prefix it received.
    EXPECT_TRUE(GOVXMPSupport::GetProperty(GBuffer(out), "http://example.com/rating/", "Rating", value));
    EXPECT_EQ(value.GetUTF8(), "5");
}

// The PDF/A identification schema and extension schemas.
struct SchemaCase {
    const char* name;
    std::string body;
    // Goes into the start tag of the description. Besides declarations it can carry properties
    // written as attributes, which the cases for attribute values use.
    std::string ns;
    // The set of rules to judge by, in the same numbering as the GOPDFXSupport constants used in
    // the test body. The cases pass 6 where they expect the PDF/A-1 rules and 7 for PDF/A-2.
    long parent;
    std::vector<int32_t> expected;
};

const std::string kPDFA2B = "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>";
// Declares more namespaces than a single case uses, which is harmless in XML and lets the cases
// share one list. The ex namespace stands for a custom schema that is predefined nowhere and
// therefore needs a description.
const std::string kExtNs =
    std::string(kPDFAIDNs) +
    " xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
    "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\" "
    "xmlns:pdfaType=\"http://www.aiim.org/pdfa/ns/type#\" xmlns:pdfaField=\"http://www.aiim.org/pdfa/ns/field#\" "
    "xmlns:ex=\"http://example.com/ns/\" xmlns:pdfx=\"http://ns.adobe.com/pdfx/1.3/\" " +
    kXMPNs;

// Wraps the fields of one schema in the container PDF/A prescribes, a bag with one structured
// item. Some cases pass incomplete or wrong fields on purpose, so this function adds nothing to
// them.
std::string ExtensionFor(const std::string& fields) {
    return "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">" + fields +
           "</rdf:li></rdf:Bag></pdfaExtension:schemas>";
}

// A complete description of the ex schema with Rating as its one property. Several cases derive a
// faulty form from it with Replaced, searching for pieces such as ">external<" or ">Text<", so a
// change of these words has to be made there too.
const std::string kRatingDescribed = ExtensionFor(
    "<pdfaSchema:schema>Example</pdfaSchema:schema><pdfaSchema:namespaceURI>http://example.com/ns/"
    "</pdfaSchema:namespaceURI><pdfaSchema:prefix>ex</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>"
    "<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>Rating</pdfaProperty:name><pdfaProperty:valueType>Text"
    "</pdfaProperty:valueType><pdfaProperty:category>external</pdfaProperty:category><pdfaProperty:description>r"
    "</pdfaProperty:description></rdf:li></rdf:Seq></pdfaSchema:property>");

// The text with the first occurrence of one part replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The part must occur in the text: if find returns npos, replace throws std::out_of_range and
    // the case cannot pass on unchanged text. Only the first occurrence is changed, so turning a
    // bag into a sequence takes two calls, one for the opening tag and one for the closing tag.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Pieces of extension schema descriptions with value types and their fields.
const std::string kSchemaHead =
    "<pdfaSchema:schema>Example</pdfaSchema:schema><pdfaSchema:namespaceURI>http://example.com/ns/"
    "</pdfaSchema:namespaceURI><pdfaSchema:prefix>ex</pdfaSchema:prefix>";
// What a value type needs besides its fields. The case "value type without prefix" spells out its
// own head without pdfaType:prefix, because this one is complete.
const std::string kTypeHead =
    "<pdfaType:type>Pt</pdfaType:type><pdfaType:namespaceURI>http://example.com/pt#</pdfaType:namespaceURI>"
    "<pdfaType:prefix>pt</pdfaType:prefix><pdfaType:description>A point</pdfaType:description>";
// A field with its three required parts. "field without description" writes the first two by hand
// and must be reported as incomplete.
const std::string kFieldComplete =
    "<pdfaField:name>x</pdfaField:name><pdfaField:valueType>Real</pdfaField:valueType>"
    "<pdfaField:description>across</pdfaField:description>";
// The pieces nest: ValueTypes goes inside the fields of a schema, TypeFields inside those of a
// value type. A full description thus reads ExtensionFor(kSchemaHead + ValueTypes(kTypeHead +
// TypeFields(kFieldComplete))).
std::string ValueTypes(const std::string& fields) {
    return "<pdfaSchema:valueType><rdf:Seq><rdf:li rdf:parseType=\"Resource\">" + fields +
           "</rdf:li></rdf:Seq></pdfaSchema:valueType>";
}
std::string TypeFields(const std::string& fields) {
    return "<pdfaType:field><rdf:Seq><rdf:li rdf:parseType=\"Resource\">" + fields +
           "</rdf:li></rdf:Seq></pdfaType:field>";
}

class PDFAXMPSchemas : public StandardMetadata, public ::testing::WithParamInterface<SchemaCase> {};

TEST_P(PDFAXMPSchemas, CheckThenAddDescriptions) {
    const SchemaCase& c = GetParam();
    // The body and the extra attributes go into the catalog's packet; the document has no
    // information dictionary entries, since the schema rules concern the packet alone.
    const std::string path = Write(c.name, Document(Packet(c.body, c.ns)));
    EXPECT_EQ(Ids(path, {new GOVCheckPDFAXMPSchemas(c.parent)}), c.expected);
    // The fix describes what the stricter rules of PDF/A-1 leave undescribed (descriptions
    // that serve both parts).
    const auto part1 = Ids(path, {new GOVCheckPDFAXMPSchemas(GOPDFXSupport::kPDFAPart1Rules)});
    // Other findings of the PDF/A-1 run, such as a wrong value type, do not matter here, because
    // the fix is expected to act on undescribed properties alone.
    const bool undescribed = std::count(part1.begin(), part1.end(), kStrExtensionSchemaMissing) > 0;
    // A property undescribed under the case's own rules must also be undescribed under those of
    // PDF/A-1. The reverse need not hold: xmp:Rating is accepted with 7 but reported with 6.
    if (std::count(c.expected.begin(), c.expected.end(), kStrExtensionSchemaMissing) > 0) EXPECT_TRUE(undescribed);
    const std::string fixed = ::testing::TempDir() + "stdvis_md_schemas_fixed.pdf";
    const auto changed = Ids(path, {new GOVChangePDFAXMPSchemas}, fixed);
    // The fix has to log something exactly when the PDF/A-1 rules find an undescribed property.
    // Cases with an empty expected list can therefore still be changed, for example "rating of
    // 2005".
    EXPECT_EQ(changed.empty(), !undescribed);
    // Without undescribed properties there is nothing for the fix to repair, so the saved file is
    // not examined.
    if (!undescribed) return;
    EXPECT_TRUE(QpdfCheck(fixed));
    EXPECT_TRUE(WellFormedByXmllint(PacketByQpdf(fixed)));
    // Looks for the one finding the fix is meant to remove. Other ids are let through, because a
    // packet may have a further fault, such as a wrong value, that adding descriptions does not
    // mend.
    for (long parent : {GOPDFXSupport::kPDFAPart1Rules, GOPDFXSupport::kPDFAPart2Rules})
        for (int32_t id : Ids(fixed, {new GOVCheckPDFAXMPSchemas(parent)})) EXPECT_NE(id, kStrExtensionSchemaMissing);
}

// A description covers single properties, not a whole namespace: with Rating described, ex:Stars
// is still reported. The identification is judged against its own part, so conformance U is a
// fault together with part 1 and accepted with part 2. A description that exists but lacks or
// misuses a field gives the incomplete finding instead of the missing one.
INSTANTIATE_TEST_SUITE_P(
    StandardMetadata, PDFAXMPSchemas,
    ::testing::Values(
        SchemaCase{"predefined only", kPDFA2B + kDated, kExtNs, 7, {}},
        SchemaCase{"conformance U in part 1",
                   "<pdfaid:part>1</pdfaid:part><pdfaid:conformance>U</pdfaid:conformance>",
                   kExtNs,
                   6,
                   {kStrPDFAIdentification}},
        SchemaCase{"conformance U in part 2",
                   "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>U</pdfaid:conformance>",
                   kExtNs,
                   7,
                   {}},
        SchemaCase{"part not a number", "<pdfaid:part>two</pdfaid:part>", kExtNs, 7, {kStrPDFAIdentification}},
        SchemaCase{"unknown pdfaid property", "<pdfaid:level>1</pdfaid:level>", kExtNs, 7, {kStrPDFAIdentification}},
        SchemaCase{
            "undescribed property", kPDFA2B + "<ex:Rating>5</ex:Rating>", kExtNs, 7, {kStrExtensionSchemaMissing}},
        SchemaCase{"described property", kPDFA2B + "<ex:Rating>5</ex:Rating>" + kRatingDescribed, kExtNs, 7, {}},
        SchemaCase{"other property of a described schema",
                   kPDFA2B + "<ex:Rating>5</ex:Rating><ex:Stars><rdf:Seq><rdf:li>1</rdf:li></rdf:Seq></ex:Stars>" +
                       kRatingDescribed,
                   kExtNs,
                   7,
                   {kStrExtensionSchemaMissing}},
        SchemaCase{"attribute property", kPDFA2B, kExtNs + " ex:Mood=\"calm\"", 7, {kStrExtensionSchemaMissing}},
        SchemaCase{"pdfx property", kPDFA2B + "<pdfx:Job>7</pdfx:Job>", kExtNs, 6, {kStrExtensionSchemaMissing}},
        SchemaCase{"xmpNote only predefined in part 2",
                   "<xmpNote:HasExtendedXMP>x</xmpNote:HasExtendedXMP>",
                   kExtNs + " xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\"",
                   6,
                   {kStrExtensionSchemaMissing}},
        SchemaCase{"value type described",
                   kPDFA2B + ExtensionFor(kSchemaHead + ValueTypes(kTypeHead + TypeFields(kFieldComplete))),
                   kExtNs,
                   6,
                   {}},
        SchemaCase{"value type without prefix",
                   kPDFA2B + ExtensionFor(kSchemaHead + ValueTypes("<pdfaType:type>Pt</pdfaType:type>"
                                                                   "<pdfaType:namespaceURI>http://example.com/pt#"
                                                                   "</pdfaType:namespaceURI><pdfaType:description>p"
                                                                   "</pdfaType:description>")),
                   kExtNs,
                   6,
                   {kStrExtensionSchemaIncomplete}},
        SchemaCase{"field without description",
                   kPDFA2B + ExtensionFor(kSchemaHead + ValueTypes(kTypeHead + TypeFields(
                                                                                   "<pdfaField:name>x</pdfaField:name>"
                                                                                   "<pdfaField:valueType>Real"
                                                                                   "</pdfaField:valueType>"))),
                   kExtNs,
                   7,
                   {kStrExtensionSchemaIncomplete}},
        SchemaCase{"property of an unknown category",
                   kPDFA2B + "<ex:Rating>5</ex:Rating>" +
                       Replaced(kRatingDescribed, ">external<", ">other<"),
                   kExtNs,
                   7,
                   {kStrExtensionSchemaIncomplete}},
        SchemaCase{"schemas in a sequence",
                   kPDFA2B + "<ex:Rating>5</ex:Rating>" +
                       Replaced(Replaced(kRatingDescribed, "<rdf:Bag>", "<rdf:Seq>"), "</rdf:Bag>", "</rdf:Seq>"),
                   kExtNs,
                   6,
                   {kStrExtensionSchemaIncomplete}},
        SchemaCase{"schema field not defined",
                   kPDFA2B + ExtensionFor(kSchemaHead + "<pdfaSchema:version>1</pdfaSchema:version>"),
                   kExtNs,
                   7,
                   {kStrExtensionSchemaIncomplete}},
        SchemaCase{"described as integer",
                   kPDFA2B + "<ex:Rating>five</ex:Rating>" +
                       Replaced(kRatingDescribed, ">Text<", ">Integer<"),
                   kExtNs,
                   7,
                   {kStrXMPValueTypeInvalid}},
        SchemaCase{"incomplete description",
                   kPDFA2B + ExtensionFor("<pdfaSchema:schema>Example</pdfaSchema:schema><pdfaSchema:namespaceURI>"
                                          "http://example.com/ns/</pdfaSchema:namespaceURI>"),
                   kExtNs,
                   7,
                   {kStrExtensionSchemaIncomplete}}),
    ParamCaseName());

// The predefined schemas: names the schema does not define, and values of the wrong type or
// form. (PDF/A-1: the schemas of 2004; PDF/A-2: those of 2005, with Camera Raw.)
const std::string kPredefinedNs =
    kExtNs + " " + kDCNs + " " + kPDFNs +
    " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" xmlns:stRef=\"http://ns.adobe.com/xap/1.0/sType/ResourceRef#\""
    " xmlns:stEvt=\"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#\" xmlns:xmpRights=\"http://ns.adobe.com/xap/1.0/rights/\""
    " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\""
    " xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" xmlns:xmpTPg=\"http://ns.adobe.com/xap/1.0/t/pg/\""
    " xmlns:stDim=\"http://ns.adobe.com/xap/1.0/sType/Dimensions#\""
    " xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\"";

// Supplies the shared namespace list so that a case consists of its body, its rules and its
// result. The two cases that write a date as an attribute build their SchemaCase directly, because
// they have to extend that list.
SchemaCase Predefined(const char* name, const std::string& body, long parent, std::vector<int32_t> expected) {
    return SchemaCase{name, body, kPredefinedNs, parent, std::move(expected)};
}

// A structure whose fields Fired and Mode carry the form the schema asks for. The neighbouring
// case gives Fired the value "yes" and is reported.
const std::string kFlash =
    "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired>True</exif:Fired><exif:Mode>2</exif:Mode></exif:Flash>";

// A second set of cases for the same test body, so the fix is tried on these packets as well.
// Values are judged strictly by type: "True" is a boolean and "true" is not, 256 is an integer and
// "256 mm" is not, and orientation 6 lies within the closed choice while 9 does not. Pairs that
// differ in 6 or 7 alone show which names one edition has and the other lacks.
INSTANTIATE_TEST_SUITE_P(
    PredefinedSchemas, PDFAXMPSchemas,
    ::testing::Values(
        Predefined("name not in the schema", "<xmp:Author>Ann</xmp:Author>", 7, {kStrExtensionSchemaMissing}),
        Predefined("name not in the schema of 2004", "<xmp:Author>Ann</xmp:Author>", 6, {kStrExtensionSchemaMissing}),
        Predefined("name described by an extension schema",
                   "<xmp:Author>Ann</xmp:Author>" +
                       ExtensionFor("<pdfaSchema:schema>Old</pdfaSchema:schema><pdfaSchema:namespaceURI>"
                                    "http://ns.adobe.com/xap/1.0/</pdfaSchema:namespaceURI><pdfaSchema:prefix>xmp"
                                    "</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq><rdf:li rdf:parseType="
                                    "\"Resource\"><pdfaProperty:name>Author</pdfaProperty:name><pdfaProperty:valueType>"
                                    "Text</pdfaProperty:valueType><pdfaProperty:category>external"
                                    "</pdfaProperty:category><pdfaProperty:description>a</pdfaProperty:description>"
                                    "</rdf:li></rdf:Seq></pdfaSchema:property>"),
                   6,
                   {}),
        Predefined("integer", "<tiff:ImageWidth>256</tiff:ImageWidth>", 7, {}),
        Predefined("integer with a unit", "<tiff:ImageWidth>256 mm</tiff:ImageWidth>", 7, {kStrXMPValueTypeInvalid}),
        Predefined("boolean", "<xmpRights:Marked>True</xmpRights:Marked>", 6, {}),
        Predefined("boolean in lower case", "<xmpRights:Marked>true</xmpRights:Marked>", 6, {kStrXMPValueTypeInvalid}),
        Predefined("date", kDated, 7, {}),
        SchemaCase{"date as attribute", "", kPredefinedNs + " xmp:CreateDate=\"2026-01-02T10:00Z\"", 7, {}},
        SchemaCase{"no date as attribute", "", kPredefinedNs + " xmp:CreateDate=\"2 Jan\"", 7,
                   {kStrXMPValueTypeInvalid}},
        Predefined("no date", "<xmp:CreateDate>yesterday</xmp:CreateDate>", 7, {kStrXMPValueTypeInvalid}),
        Predefined("closed choice", "<tiff:Orientation>6</tiff:Orientation>", 6, {}),
        Predefined("outside a closed choice", "<tiff:Orientation>9</tiff:Orientation>", 6, {kStrXMPValueTypeInvalid}),
        Predefined("sequence", "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li></rdf:Seq></dc:creator>", 7, {}),
        Predefined("text for a sequence", "<dc:creator>Ann</dc:creator>", 7, {kStrXMPValueTypeInvalid}),
        Predefined("bag for a sequence",
                   "<dc:creator><rdf:Bag><rdf:li>Ann</rdf:li></rdf:Bag></dc:creator>",
                   6,
                   {kStrXMPValueTypeInvalid}),
        Predefined("language alternative", "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T</rdf:li></rdf:Alt>"
                   "</dc:title>", 6, {}),
        Predefined("alternative without languages",
                   "<dc:title><rdf:Alt><rdf:li>T</rdf:li></rdf:Alt></dc:title>",
                   6,
                   {kStrXMPValueTypeInvalid}),
        Predefined("structure", kFlash, 7, {}),
        Predefined("structure field of the wrong type",
                   "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired>yes</exif:Fired></exif:Flash>",
                   7,
                   {kStrXMPValueTypeInvalid}),
        Predefined("text for a structure", "<exif:Flash>16</exif:Flash>", 6, {kStrXMPValueTypeInvalid}),
        Predefined("structure in a nested description",
                   "<xmpMM:DerivedFrom><rdf:Description stRef:documentID=\"uuid:1\" stRef:instanceID=\"uuid:2\"/>"
                   "</xmpMM:DerivedFrom>",
                   6,
                   {}),
        Predefined("structure with a field it does not define",
                   "<xmpMM:DerivedFrom rdf:parseType=\"Resource\"><stRef:colour>red</stRef:colour></xmpMM:DerivedFrom>",
                   7,
                   {kStrXMPValueTypeInvalid}),
        Predefined("sequence of structures",
                   "<xmpMM:History><rdf:Seq><rdf:li rdf:parseType=\"Resource\"><stEvt:action>created</stEvt:action>"
                   "<stEvt:when>2026-01-01T10:00:00Z</stEvt:when></rdf:li></rdf:Seq></xmpMM:History>",
                   7,
                   {}),
        Predefined("structure with attribute fields",
                   "<xmpTPg:MaxPageSize stDim:w=\"612\" stDim:h=\"792\" stDim:unit=\"Point\"/>",
                   6,
                   {}),
        Predefined("structure with a field not a number",
                   "<xmpTPg:MaxPageSize stDim:w=\"wide\" stDim:h=\"792\"/>",
                   6,
                   {kStrXMPValueTypeInvalid}),
        Predefined("resource URI", "<xmpMM:DocumentID rdf:resource=\"uuid:1\"/>", 6, {}),
        Predefined("rating of 2005", "<xmp:Rating>3</xmp:Rating>", 7, {}),
        Predefined("rating not in 2004", "<xmp:Rating>3</xmp:Rating>", 6, {kStrExtensionSchemaMissing}),
        // Property names and value types as the edition each part refers to gives them: PDF/A-1
        // the 2004 edition, PDF/A-2 the 2005 edition.
        Predefined("rating as a real", "<xmp:Rating>2.5</xmp:Rating>", 7, {}),
        Predefined("rating not a number", "<xmp:Rating>good</xmp:Rating>", 7, {kStrXMPValueTypeInvalid}),
        Predefined("plate names of 2005",
                   "<xmpTPg:PlateNames><rdf:Seq><rdf:li>Cyan</rdf:li></rdf:Seq></xmpTPg:PlateNames>",
                   7,
                   {}),
        Predefined("plate names not in 2004",
                   "<xmpTPg:PlateNames><rdf:Seq><rdf:li>Cyan</rdf:li></rdf:Seq></xmpTPg:PlateNames>",
                   6,
                   {kStrExtensionSchemaMissing}),
        Predefined("GPS measure mode of the choice", "<exif:GPSMeasureMode>3</exif:GPSMeasureMode>", 6, {}),
        Predefined("GPS measure mode outside the choice",
                   "<exif:GPSMeasureMode>4</exif:GPSMeasureMode>",
                   7,
                   {kStrXMPValueTypeInvalid}),
        Predefined("dynamic media of 2005", "<xmpDM:album>A</xmpDM:album>", 7, {}),
        Predefined("dynamic media not in 2004", "<xmpDM:album>A</xmpDM:album>", 6, {kStrExtensionSchemaMissing}),
        Predefined("marker times",
                   "<xmpDM:markers><rdf:Seq><rdf:li rdf:parseType=\"Resource\"><xmpDM:name>m</xmpDM:name>"
                   "<xmpDM:startTime rdf:parseType=\"Resource\"><xmpDM:value>10</xmpDM:value>"
                   "<xmpDM:scale>1/25</xmpDM:scale></xmpDM:startTime></rdf:li></rdf:Seq></xmpDM:markers>",
                   7,
                   {}),
        Predefined("marker time as text",
                   "<xmpDM:markers><rdf:Seq><rdf:li rdf:parseType=\"Resource\"><xmpDM:startTime>10</xmpDM:startTime>"
                   "</rdf:li></rdf:Seq></xmpDM:markers>",
                   7,
                   {kStrXMPValueTypeInvalid}),
        Predefined("camera raw in part 2", "<crs:Exposure>+0.50</crs:Exposure>", 7, {}),
        Predefined("camera raw not in part 1", "<crs:Exposure>+0.50</crs:Exposure>", 6, {kStrExtensionSchemaMissing}),
        Predefined("real", "<crs:Exposure>half</crs:Exposure>", 7, {kStrXMPValueTypeInvalid}),
        Predefined("extension containers themselves", kPDFA2B + kRatingDescribed, 6, {})),
    ParamCaseName());

// The PDF/A identification: the check by version, and the change with the standard's shared
// flags.
TEST_F(StandardMetadata, VersionKeyCheckedByVersion) {
    struct Case {
        std::string body;
        // The level that is asked for, while body holds the level the packet claims. The last case
        // passes 9, for which the check reports nothing.
        long version;
        bool reported;
        // Part and conformance joined exactly as they stand in the packet. The conformance " B"
        // therefore gives "2 B", and a packet without a claim gives an empty text.
        const char* found;
    } cases[] = {
        {kPDFA2B, GOPDFXSupport::kPDFA2b, false, ""},
        {kPDFA2B, GOPDFXSupport::kPDFA2u, true, "2B"},
        {kPDFA2B, GOPDFXSupport::kPDFA1b, true, "2B"},
        {"", GOPDFXSupport::kPDFA1a, true, ""},
        {"<pdfaid:part>1</pdfaid:part><pdfaid:conformance>A</pdfaid:conformance>", GOPDFXSupport::kPDFA1a, false, ""},
        // A file that conforms to a higher level conforms to the lower ones.
        {"<pdfaid:part>2</pdfaid:part><pdfaid:conformance>A</pdfaid:conformance>", GOPDFXSupport::kPDFA2b, false, ""},
        {"<pdfaid:part>2</pdfaid:part><pdfaid:conformance>U</pdfaid:conformance>", GOPDFXSupport::kPDFA2b, false, ""},
        {"<pdfaid:part>1</pdfaid:part><pdfaid:conformance>A</pdfaid:conformance>", GOPDFXSupport::kPDFA1b, false, ""},
        {"<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>", GOPDFXSupport::kPDFA2a, true, "2B"},
        {"<pdfaid:part>2</pdfaid:part><pdfaid:conformance>b</pdfaid:conformance>", GOPDFXSupport::kPDFA2b, true, "2b"},
        {"<pdfaid:part>2</pdfaid:part><pdfaid:conformance> B</pdfaid:conformance>", GOPDFXSupport::kPDFA2b, true,
         "2 B"},
        {"<pdfaid:part>1</pdfaid:part><pdfaid:conformance>U</pdfaid:conformance>", GOPDFXSupport::kPDFA1b, true, "1U"},
        {"<pdfaid:part>3</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>", GOPDFXSupport::kPDFA2b, true, "3B"},
        {kPDFA2B, 9, false, ""},
    };
    // The part must be the same, so 3B does not satisfy 2b, while within a part a higher level
    // satisfies a lower one: 2A and 2U are accepted for 2b, but 2B is not for 2u or 2a. Letter
    // case and blanks count, so "b" and " B" are reported.
    for (const Case& c : cases) {
        const std::string path = Write("versionkey", Document(Packet(c.body, kPDFAIDNs)));
        const auto ids = Ids(path, {new GOVCheckPDFAVersionKey(c.version)});
        EXPECT_EQ(ids.size(), c.reported ? 1u : 0u) << c.body << " " << c.version;
        // The value is read only where a finding is expected; elsewhere the logged list should be
        // empty.
        if (c.reported) {
            EXPECT_EQ(Value(0, "Found"), c.found);
        }
    }
}

TEST_F(StandardMetadata, VersionKeyChangeClaimsOnlyConformingDocuments) {
    // The document starts without any packet, so the change has to create one to hold the claim.
    const std::string path = Write("versionchange", Document(""));
    const std::string fixed = ::testing::TempDir() + "stdvis_md_versionchange_fixed.pdf";
    for (bool checksFailed : {false, true}) {
        // True means that earlier checks failed and the document must not claim conformance. Only
        // the final visitor receives this flag; the silent one writes its claim regardless.
        GSmartPtr<bool> checkStatus(new bool(checksFailed));
        // Shared by both visitors. The silent pass sets it when it writes the claim, which lets
        // the final pass log a change it finds already made.
        GSmartPtr<bool> versionChanged(new bool(false));
        // The silent pass among the fixes, then the final pass that logs.
        auto* silent = new GOVChangePDFAVersionKey(GOPDFXSupport::kPDFA2b);
        silent->SetLogging(false);
        silent->SetSharedLogVersionChangeStatus(versionChanged);
        auto* final = new GOVChangePDFAVersionKey(GOPDFXSupport::kPDFA2b);
        final->SetSharedPDFXCheckStatus(checkStatus);
        final->SetSharedLogVersionChangeStatus(versionChanged);
        // The order matters: the silent visitor has to write the claim before the final one
        // decides whether to report or to withdraw it.
        const auto ids = Ids(path, {silent, final}, fixed);
        EXPECT_TRUE(*versionChanged);
        // One id in total shows that the silent pass logged nothing. The final pass logs the
        // change if the checks passed, and the withdrawal if they failed.
        EXPECT_EQ(ids, std::vector<int32_t>{checksFailed ? kStrPDFAVersionKeyWithdrawn : kStrPDFAVersionKeyChanged});
        EXPECT_TRUE(QpdfCheck(fixed));
        EXPECT_TRUE(WellFormedByXmllint(PacketByQpdf(fixed)));
        // The saved file is judged again: the claim must be there after passed checks and gone
        // after failed ones.
        EXPECT_EQ(Ids(fixed, {new GOVCheckPDFAVersionKey(GOPDFXSupport::kPDFA2b)}).empty(), !checksFailed);
    }
}

// With the record of the claim the silent pass replaced, a document that does not conform
// loses only a claim it made itself: taking back the claim the run wrote to a document that
// made none is no change (a second run over the output logs nothing), while a claim of
// another part the document made is withdrawn and named.
TEST_F(StandardMetadata, VersionKeyWithdrawalNamesOnlyClaimsTheDocumentMade) {
    const struct Case {
        const char* name;
        std::string body;
        // An empty list is an expectation in its own right: without an earlier claim, the run must
        // not report the withdrawal of what it wrote itself.
        std::vector<int32_t> logged;
        std::string oldValue;
    } cases[] = {
        {"no claim", "", {}, ""},
        {"claim of part 1",
         "<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>",
         {kStrPDFAVersionKeyWithdrawn},
         "1B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(std::string("withdrawal-") + (c.body.empty() ? "none" : "part1"),
                                       Document(c.body.empty() ? "" : Packet(c.body, kPDFAIDNs)));
        const std::string fixed = ::testing::TempDir() + "stdvis_md_withdrawal_fixed.pdf";
        // Fixed to true, so in both cases the document does not conform and the claim has to go.
        GSmartPtr<bool> checkStatus(new bool(true));
        GSmartPtr<bool> versionChanged(new bool(false));
        // The record of the claim that the silent pass overwrote, empty if there was none. The
        // test before this one does not share such a record, and there the withdrawal is logged
        // even for a document that made no claim.
        GSmartPtr<std::string> replaced(new std::string);
        auto* silent = new GOVChangePDFAVersionKey(GOPDFXSupport::kPDFA2b);
        silent->SetLogging(false);
        silent->SetSharedLogVersionChangeStatus(versionChanged);
        silent->SetSharedReplacedVersion(replaced);
        auto* final = new GOVChangePDFAVersionKey(GOPDFXSupport::kPDFA2b);
        final->SetSharedPDFXCheckStatus(checkStatus);
        final->SetSharedLogVersionChangeStatus(versionChanged);
        final->SetSharedReplacedVersion(replaced);
        EXPECT_EQ(Ids(path, {silent, final}, fixed), c.logged);
        // The old value has to be "1B", the document's own claim. By the time the final pass runs,
        // the packet already holds the claim to 2b from the silent pass, so the value can come
        // from the shared record alone.
        if (!c.logged.empty()) EXPECT_EQ(Value(0, "OldValue"), c.oldValue);
        EXPECT_TRUE(QpdfCheck(fixed));
        // No claim is left.
        EXPECT_EQ(Ids(fixed, {new GOVCheckPDFAVersionKey(GOPDFXSupport::kPDFA1b)}).size(), 1u);
    }
}

// Ghostscript's PDF/A-2b files pass the metadata checks of PDF/A-2b, except that they declare
// the media management schema under its old prefix "xapMM"; the prefix change mends that.
TEST_F(StandardMetadata, GhostscriptPDFAFilePassesTheMetadataChecks) {
    // Needed in addition to the tools the fixture asks for, because this test alone takes its
    // input from Ghostscript.
    RequireTools("gs");
    const std::string pdf = GhostscriptPDFA2b("stdvis_md_gs",
                                              "%!PS\n[ /Title (Figures) /Author (Ann Example) /DOCINFO pdfmark\n"
                                              "0 0 1 setrgbcolor 72 72 200 100 rectfill showpage\n");
    ASSERT_TRUE(WellFormedByXmllint(PacketByQpdf(pdf)));
    // All checks run over one file in one table, so a finding of any of them makes the list
    // unequal to the empty one. Missing counterparts are not asked for; the dictionary and the
    // packet just must not contradict each other.
    EXPECT_EQ(Ids(pdf, {new GOVCheckMetadataPresent, new GOVCheckMetadataWellFormed, new GOVCheckMetadataType,
                        new GOVCheckDeprecatedXMPAttr, new GOVCheckMetadataConsistent(false, 0, false),
                        new GOVCheckPDFAXMPSchemas(GOPDFXSupport::kPDFAPart2Rules), new GOVCheckFontMetadata,
                        new GOVCheckPDFAVersionKey(GOPDFXSupport::kPDFA2b)}),
              std::vector<int32_t>{});
    // Does nothing when the list is empty. Otherwise it adds the details of each finding to the
    // failure, since the comparison above prints bare ids.
    for (size_t i = 0; i < fLogged.size(); ++i) ADD_FAILURE() << Value(i, "Problem") << Value(i, "InfoKey");
    // PDF/A-2 allows the older prefix; PDF/X-4 does not.
    auto* pdfa2 = new GOVCheckPDFX4XMPPrefixes;
    // The rules have to be set explicitly for PDF/A. The check made below without this call
    // applies the stricter rule and reports the old prefix.
    pdfa2->SetStandard(GOPDFXSupport::kPDFAPart2Rules);
    EXPECT_EQ(Ids(pdf, {pdfa2}), std::vector<int32_t>{});
    const std::vector<int32_t> oldPrefix{kStrXMPPrefix};
    ASSERT_EQ(Ids(pdf, {new GOVCheckPDFX4XMPPrefixes}), oldPrefix);
    EXPECT_EQ(Value(0, "Prefix") + ">" + Value(0, "Expected"), "xapMM>xmpMM");
    const std::string fixed = ::testing::TempDir() + "stdvis_md_gs_pdfa_fixed.pdf";
    Ids(pdf, {new GOVChangePDFX4XMPPrefixes}, fixed);
    EXPECT_TRUE(QpdfCheck(fixed));
    EXPECT_TRUE(WellFormedByXmllint(PacketByQpdf(fixed)));
    // Besides the prefixes, the claim and the agreement with the information dictionary are
    // checked again, because rewriting the packet could have damaged either.
    EXPECT_EQ(Ids(fixed, {new GOVCheckPDFX4XMPPrefixes, new GOVCheckPDFAVersionKey(GOPDFXSupport::kPDFA2b),
                          new GOVCheckMetadataConsistent(false, 0, false)}),
              std::vector<int32_t>{});
    // The saved file keeps the file-structure rules as well.
    EXPECT_EQ(Ids(fixed, {new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b), new GOVCheckHeaderGarbage,
                          new GOVCheckHighASCIIBytesInHeader, new GOVCheckTrailingGarbage}),
              std::vector<int32_t>{});
    for (size_t i = 0; i < fLogged.size(); ++i) ADD_FAILURE() << Value(i, "Detail");
}

// The packet in another encoding of Unicode: UTF-8 text re-encoded in code units of width 2 or
// 4, with or without a byte-order mark.
std::string Encoded(const std::string& utf8, int width, bool bigEndian, bool mark) {
    std::vector<uint32_t> points;
    // The mark is added as an ordinary code point and so gets the width and byte order of the
    // text: FF FE for 16 bits little-endian, FE FF for big-endian.
    if (mark) points.push_back(0xFEFF);
    // The index has no step in the loop header because it advances by the length of the sequence
    // just read. The input has to be complete, valid UTF-8, since the following bytes are taken
    // without a bounds test.
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The length of the sequence follows from its first byte: 0x3C is below 0x80 and stands
        // alone, 0xC3 starts two bytes and 0xEF three.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Removes the length bits of the first byte. For 0xC3 with n = 2 the mask is 0xFF >> 3 =
        // 0x1F, which leaves 3.
        uint32_t point = n == 1 ? c : c & (0xFF >> (n + 1));
        // Each following byte adds its low six bits. After 0xC3 gave 3, the byte 0x89 adds 9: (3
        // << 6) | 9 = 0xC9, the letter É. In the same way EF BB BF becomes 0xFEFF.
        for (int k = 1; k < n; ++k) point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        points.push_back(point);
        i += size_t(n);
    }
    std::string out;
    // Each code point becomes exactly one unit of the given width. With width 2 the text must
    // therefore stay below U+10000, as no surrogate pairs are formed.
    for (uint32_t point : points)
        for (int k = 0; k < width; ++k) {
            // The shift selects the byte to write next. For 0xFEFF with width 2, big-endian shifts
            // by 8 and then 0, giving FE FF; little-endian shifts by 0 and then 8, giving FF FE.
            const int shift = 8 * (bigEndian ? width - 1 - k : k);
            out += char((point >> shift) & 0xFF);
        }
    return out;
}

// The packets of pages (as of images and fonts) are judged by the schema rules too: their
// properties are predefined or described, by the packet itself or, under PDF/A-2, by the
// document's packet; values fit their types; under PDF/A-2 they are UTF-8.
TEST_F(StandardMetadata, ObjectPacketsFollowTheSchemaRules) {
    // The page packet that tests a wrong value needs the tiff namespace in addition; the others
    // manage with the shared lists.
    const std::string pagePacketNs = kExtNs + " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"";
    const std::string rating = "<ex:Rating>5</ex:Rating>";
    const struct Case {
        const char* name;
        std::string documentBody;  // beside kPDFA2B
        // Complete stream bytes instead of a body, so that a case can also supply a packet in
        // another encoding.
        std::string pageBytes;
        // Two lists because the parts differ in two respects. A description in the document's
        // packet serves the page's packet under PDF/A-2 but not under PDF/A-1, and a UTF-16 packet
        // is a fault under PDF/A-2 alone.
        std::vector<int32_t> part1, part2;
    } cases[] = {
        {"predefined", "", Packet(kDated, kXMPNs), {}, {}},
        {"undescribed", "", Packet(rating, kExtNs), {kStrExtensionSchemaMissing}, {kStrExtensionSchemaMissing}},
        {"described by itself", "", Packet(rating + kRatingDescribed, kExtNs), {}, {}},
        {"described by the document", kRatingDescribed, Packet(rating, kExtNs), {kStrExtensionSchemaMissing}, {}},
        {"value of another type", "", Packet("<tiff:ImageWidth>256 mm</tiff:ImageWidth>", pagePacketNs),
         {kStrXMPValueTypeInvalid}, {kStrXMPValueTypeInvalid}},
        {"incomplete description", "",
         Packet(ExtensionFor(kSchemaHead + ValueTypes("<pdfaType:type>Pt</pdfaType:type>"
                                                      "<pdfaType:namespaceURI>http://example.com/pt#"
                                                      "</pdfaType:namespaceURI><pdfaType:description>p"
                                                      "</pdfaType:description>")),
                kExtNs),
         {kStrExtensionSchemaIncomplete}, {kStrExtensionSchemaIncomplete}},
        {"UTF-16", "", Encoded(Packet(kDated, kXMPNs), 2, false, true), {}, {kStrXMPPacketNotUTF8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        const int pageStream = b.AddStream("/Type /Metadata /Subtype /XML", c.pageBytes);
        b.AddPage("/MediaBox [0 0 200 200] /Metadata " + std::to_string(pageStream) + " 0 R", "0 0 1 rg 10 10 50 50 re f");
        // The document's packet carries a valid identification in each case, plus the description
        // of Rating in one. It causes no finding itself, so the expected ids come from the page's
        // packet.
        b.SetCatalogEntries("/Metadata " +
                            std::to_string(b.AddStream("/Type /Metadata /Subtype /XML",
                                                       Packet(kPDFA2B + c.documentBody, kExtNs))) +
                            " 0 R");
        const std::string path = Write("object_packets", b);
        EXPECT_EQ(Ids(path, {new GOVCheckPDFAXMPSchemas(GOPDFXSupport::kPDFAPart1Rules)}), c.part1);
        EXPECT_EQ(Ids(path, {new GOVCheckPDFAXMPSchemas(GOPDFXSupport::kPDFAPart2Rules)}), c.part2);
    }
}

// XMP packets may be written in UTF-16 or UTF-32; the visitors read them as they read UTF-8
// packets, and the XML parser prints nothing on standard error. Under the PDF/A-2 rules such
// a packet is reported (XMP asks the packets of PDF files to be UTF-8), under PDF/A-1's not.
TEST_F(StandardMetadata, PacketsInUTF16AndUTF32AreRead) {
    // The title is "Été". Its two accented letters take two bytes each in UTF-8, so a reader that
    // mistakes the encoding gives a different title instead of passing on plain ASCII.
    const std::string packet = Packet(kPDFA2B + Title("\xC3\x89t\xC3\xA9"), std::string(kPDFAIDNs) + " " + kDCNs);
    const std::vector<int32_t> notUTF8{kStrXMPPacketNotUTF8};
    const struct Case {
        const char* name;
        std::string bytes;
        std::vector<int32_t> expected;  // with the PDF/A-2 schema rules
        // False for the truncated packet, from which no property can be read; the checks that need
        // a value are skipped there.
        bool readable;
    } cases[] = {
        {"UTF-8", packet, {}, true},
        {"UTF-16LE with mark", Encoded(packet, 2, false, true), notUTF8, true},
        {"UTF-16BE with mark", Encoded(packet, 2, true, true), notUTF8, true},
        {"UTF-16BE", Encoded(packet, 2, true, false), notUTF8, true},
        {"UTF-32LE", Encoded(packet, 4, false, false), notUTF8, true},
        {"UTF-32BE with mark", Encoded(packet, 4, true, true), notUTF8, true},
        {"UTF-32LE broken", Encoded(packet.substr(0, packet.size() / 2), 4, false, false),
         {kStrMetadataNotWellFormed, kStrPDFAVersionKey, kStrXMPPacketNotUTF8}, false},
    };
    // The cases without a mark can be recognised by their bytes alone: the first character "<" is
    // 00 3C in UTF-16BE and 3C 00 00 00 in UTF-32LE. The broken case encodes the first half of the
    // packet, so its elements are never closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("encoding", Document(c.bytes));
        // Parser messages would go to standard error, so it is captured around this one run. The
        // capture has to be ended by GetCapturedStderr before the next round begins another.
        testing::internal::CaptureStderr();
        // The findings come in the order of these visitors. For the broken packet that is not
        // well-formed, then no version key, since no claim can be read, then not UTF-8 from the
        // schema check; the check for deprecated forms stays silent.
        EXPECT_EQ(Ids(path, {new GOVCheckMetadataWellFormed, new GOVCheckPDFAVersionKey(GOPDFXSupport::kPDFA2b),
                             new GOVCheckDeprecatedXMPAttr,
                             new GOVCheckPDFAXMPSchemas(GOPDFXSupport::kPDFAPart2Rules)}),
                  c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        if (c.readable)
            EXPECT_EQ(Ids(path, {new GOVCheckPDFAXMPSchemas(GOPDFXSupport::kPDFAPart1Rules)}), std::vector<int32_t>{});
        // The title can be read from a packet that parses, so the broken case ends here.
        if (!c.readable) continue;
        GODocument doc{GPathName(path)};
        GString title;
        // Reads through the document this time, not from bytes extracted by qpdf, since the point
        // is that the library recognises the encoding itself.
        EXPECT_TRUE(GOVXMPSupport::GetDocumentProperty(doc, GOVXMPSupport::kNsDC, "title", title));
        EXPECT_EQ(title.GetUTF8(), "\xC3\x89t\xC3\xA9");
    }
}

// Each information fix writes the information entry and, where the document has an XMP
// packet, its XMP counterpart: the two places still agree afterwards.
TEST_F(StandardMetadata, InformationFixWritesInformationAndXMP) {
    // The packet and the dictionary below hold the same five values, so they agree before the fix.
    // A conflict found afterwards is then due to the fix having written one place and not the
    // other.
    const std::string xmp = Title("Old") + "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li></rdf:Seq></dc:creator>"
                            "<xmp:CreatorTool>Writer 1</xmp:CreatorTool><pdf:Producer>Maker 1</pdf:Producer>"
                            "<pdf:Keywords>a</pdf:Keywords>";
    const std::string info = "/Title (Old) /Author (Ann) /Creator (Writer 1) /Producer (Maker 1) /Keywords (a)";
    const struct Case {
        const char* name;
        // Selects the entry to change: 0 producer, 1 title, 2 subject, 3 author, 4 creator and 5
        // keywords. The subject exists in neither place beforehand, so that case tests adding a
        // value instead of replacing one.
        long changeCode;
        // The new value; an empty text asks for the removal of the entry and of its XMP
        // counterpart.
        const char* value;
        bool packet;
        const char* ns;
        const char* property;
    } cases[] = {
        {"title", 1, "New title", true, GOVXMPSupport::kNsDC, "title"},
        {"subject", 2, "About", true, GOVXMPSupport::kNsDC, "description"},
        {"author", 3, "Bob", true, GOVXMPSupport::kNsDC, "creator"},
        {"creator", 4, "Writer 2", true, GOVXMPSupport::kNsXMP, "CreatorTool"},
        {"keywords", 5, "b, c", true, GOVXMPSupport::kNsPDF, "Keywords"},
        {"producer", 0, "Maker 2", true, GOVXMPSupport::kNsPDF, "Producer"},
        {"author removed", 3, "", true, GOVXMPSupport::kNsDC, "creator"},
        {"no packet", 3, "Bob", false, GOVXMPSupport::kNsDC, "creator"},
    };
    // Each case starts from a freshly written input, so the changes do not add up from one to the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("infofix", Document(c.packet ? Packet(xmp, kAllNs) : "", info));
        const std::string fixed = ::testing::TempDir() + "stdvis_md_infofix_fixed.pdf";
        auto* change = new GOVChangeDocumentInfo(c.changeCode, false, GString(c.value));
        // Logging is turned on explicitly because the next line expects the change to be reported.
        change->SetLogging(true);
        EXPECT_EQ(Ids(path, {change}, fixed), std::vector<int32_t>{kStrDocumentInfoChanged});
        EXPECT_TRUE(QpdfCheck(fixed));
        // Looks for contradictions without asking for counterparts. The case without a packet
        // could not pass otherwise, since its entries have no XMP properties to match.
        EXPECT_EQ(Ids(fixed, {new GOVCheckMetadataConsistent(false, 0, false)}), std::vector<int32_t>{});
        const std::string out = PacketByQpdf(fixed);
        // A document without a packet must not gain one: the fix updates XMP where it exists and
        // otherwise writes the information dictionary alone.
        if (!c.packet) {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_TRUE(WellFormedByXmllint(out));
        GString value;
        const bool present = GOVXMPSupport::GetProperty(GBuffer(out), c.ns, c.property, value);
        // The property must be present exactly when the new value is not empty. After a removal it
        // has to be gone, not left behind with empty text.
        EXPECT_EQ(present, *c.value != 0);
        // For a removed property the lookup fails and value, declared anew in each round, is
        // expected to be still empty, which equals the empty text of the case.
        EXPECT_EQ(value.GetUTF8(), c.value);
    }
}

}  // namespace stdvis_metadata
