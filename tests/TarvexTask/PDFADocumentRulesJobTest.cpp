// The document-level rules of ISO 19005-1 and -2 as a user meets them: the shipped check
// profiles PDFA-1b-check.kfp and PDFA-2b-check.kfp run as worker jobs over ghostscript's
// PDF/A-1b and PDF/A-2b files and copies of them changed in one point each, each profile over
// the copies of its own part's file. Each copy either keeps the file conforming (it must end
// OK) or breaks one clause (it must end in the Error output); the route is the verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "GhostscriptPDFA.h"
#include "GpetDocumentItems.h"
#include "GpetStandardsItems.h"
#include "ItemsJobSupport.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "ProcessSupport.h"
#include "TaskTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;

fs::path ShippedProfile(int part) {
    return fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / ("PDFA-" + std::to_string(part) + "b-check.kfp");
}

QPDFObjectHandle FirstPage(QPDF& q) {
    return QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle();
}

void AddAnnotation(QPDF& q, QPDFObjectHandle annotation) {
    QPDFObjectHandle page = FirstPage(q);
    if (!page.getKey("/Annots").isArray()) page.replaceKey("/Annots", QPDFObjectHandle::newArray());
    page.getKey("/Annots").appendItem(q.makeIndirectObject(annotation));
}

// An appearance stream of a 20 x 20 box.
QPDFObjectHandle Appearance(QPDF& q) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, "0 0 20 20 re S\n");
    stream.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] >>"));
    return stream;
}

// A link with a normal appearance, and a down appearance beside it when asked.
void AddLink(QPDF& q, bool downAppearance) {
    QPDFObjectHandle link =
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /F 4 /Rect [100 100 120 120] /Border [0 0 0] >>");
    QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", Appearance(q));
    if (downAppearance) ap.replaceKey("/D", Appearance(q));
    link.replaceKey("/AP", ap);
    AddAnnotation(q, link);
}

// A text field whose widget has an appearance; the interactive form gets the extra entries.
void AddTextField(QPDF& q, const std::string& widgetEntries, const std::string& formEntries) {
    QPDFObjectHandle widget = QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /F 4 "
        "/Rect [100 100 120 120] " +
        widgetEntries + " >>");
    QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", Appearance(q));
    widget.replaceKey("/AP", ap);
    widget = q.makeIndirectObject(widget);
    QPDFObjectHandle page = FirstPage(q);
    widget.replaceKey("/P", page);
    if (!page.getKey("/Annots").isArray()) page.replaceKey("/Annots", QPDFObjectHandle::newArray());
    page.getKey("/Annots").appendItem(widget);
    QPDFObjectHandle form = QPDFObjectHandle::parse("<< " + formEntries + " >>");
    QPDFObjectHandle fields = QPDFObjectHandle::newArray();
    fields.appendItem(widget);
    form.replaceKey("/Fields", fields);
    q.getRoot().replaceKey("/AcroForm", form);
}

// Optional content of one group drawn on page 1, with the default configuration and one
// more, named as given.
void AddLayers(QPDF& q, const std::string& defaultName, const std::string& otherName) {
    QPDFObjectHandle group = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Layer) >>"));
    QPDFObjectHandle properties = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle groups = QPDFObjectHandle::newArray();
    groups.appendItem(group);
    properties.replaceKey("/OCGs", groups);
    auto configuration = [&](const std::string& name) {
        QPDFObjectHandle config = QPDFObjectHandle::parse("<< /Name (" + name + ") >>");
        config.replaceKey("/Order", groups);
        return config;
    };
    properties.replaceKey("/D", configuration(defaultName));
    QPDFObjectHandle configs = QPDFObjectHandle::newArray();
    configs.appendItem(configuration(otherName));
    properties.replaceKey("/Configs", configs);
    q.getRoot().replaceKey("/OCProperties", properties);
    QPDFObjectHandle page = FirstPage(q);
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.getKey("/Properties").isDictionary())
        resources.replaceKey("/Properties", QPDFObjectHandle::newDictionary());
    resources.getKey("/Properties").replaceKey("/L1", group);
    page.addPageContents(QPDFObjectHandle::newStream(&q, "/OC /L1 BDC 0 0 1 rg 300 600 20 20 re f EMC\n"), false);
}

// An embedded file of the bytes given, named in the document's embedded-files name tree.
void AddEmbeddedFile(QPDF& q, const std::string& name, const std::string& bytes) {
    QPDFObjectHandle data = QPDFObjectHandle::newStream(&q, bytes);
    data.replaceDict(QPDFObjectHandle::parse("<< /Type /EmbeddedFile >>"));
    QPDFObjectHandle spec = QPDFObjectHandle::parse("<< /Type /Filespec /F (" + name + ") /UF (" + name + ") >>");
    QPDFObjectHandle ef = QPDFObjectHandle::newDictionary();
    ef.replaceKey("/F", data);
    spec.replaceKey("/EF", ef);
    QPDFObjectHandle names = QPDFObjectHandle::newArray();
    names.appendItem(QPDFObjectHandle::newString(name));
    names.appendItem(q.makeIndirectObject(spec));
    QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Names", names);
    QPDFObjectHandle catalogNames = QPDFObjectHandle::newDictionary();
    catalogNames.replaceKey("/EmbeddedFiles", tree);
    q.getRoot().replaceKey("/Names", catalogNames);
}

// A metadata stream of the first page, deflated, without /Type and /Subtype.
void AddDeflatedPageMetadata(QPDF& q) {
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
        "<xmp:CreatorTool>page tool</xmp:CreatorTool></rdf:Description></rdf:RDF></x:xmpmeta>"
        "<?xpacket end=\"r\"?>";
    Pl_Buffer buffer("deflated");
    Pl_Flate deflate("deflate", &buffer, Pl_Flate::a_deflate);
    deflate.write(reinterpret_cast<unsigned char*>(const_cast<char*>(packet.data())), packet.size());
    deflate.finish();
    std::shared_ptr<Buffer> data = buffer.getBufferSharedPointer();
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q);
    stream.replaceStreamData(std::string(reinterpret_cast<char*>(data->getBuffer()), data->getSize()),
                             QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    FirstPage(q).replaceKey("/Metadata", stream);
}

// A metadata stream of the first page holding one property in the packet's rdf:Description
// (with the namespace declarations given); in UTF-16 (little-endian, with a byte-order mark)
// when asked.
void AddPageMetadata(QPDF& q, const std::string& ns, const std::string& property, bool utf16) {
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" " +
        ns + ">" + property + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>";
    std::string bytes = packet;
    if (utf16) {
        // The packet is ASCII but for the mark of its header, which becomes FF FE.
        bytes = "\xFF\xFE";
        const std::string mark = "\xEF\xBB\xBF";
        std::string ascii = packet;
        ascii.erase(ascii.find(mark), mark.size());
        for (char c : ascii) {
            bytes += c;
            bytes += '\0';
        }
    }
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, bytes);
    stream.replaceDict(QPDFObjectHandle::parse("<< /Type /Metadata /Subtype /XML >>"));
    FirstPage(q).replaceKey("/Metadata", stream);
}

// The first font descriptor of the file gets a metadata stream of the bytes given, without
// /Type and /Subtype.
void AddFontMetadata(QPDF& q, const std::string& bytes) {
    for (QPDFObjectHandle object : q.getAllObjects()) {
        if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/FontDescriptor")) continue;
        object.replaceKey("/Metadata", QPDFObjectHandle::newStream(&q, bytes));
        return;
    }
    FAIL() << "no font descriptor";
}

// An annotation of the entries given on page 1; with appearance, a normal appearance of a box.
void AddAnnotation(QPDF& q, const std::string& entries, bool appearance) {
    QPDFObjectHandle annotation = QPDFObjectHandle::parse("<< /Type /Annot /Rect [100 100 120 120] " + entries + " >>");
    if (appearance) {
        QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
        ap.replaceKey("/N", Appearance(q));
        annotation.replaceKey("/AP", ap);
    }
    AddAnnotation(q, annotation);
}

// The document's XMP claims the conformance level that asks for Unicode text of its part: A
// for part 1, U for part 2 (the copies are ghostscript's, which claim B).
void ClaimUnicodeLevel(QPDF& q) {
    QPDFObjectHandle metadata = q.getRoot().getKey("/Metadata");
    std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_all);
    std::string xmp(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    const bool part1 =
        xmp.find("pdfaid:part='1'") != std::string::npos || xmp.find("pdfaid:part=\"1\"") != std::string::npos;
    for (const char* claim : {"pdfaid:conformance='B'", "pdfaid:conformance=\"B\""}) {
        const size_t at = xmp.find(claim);
        if (at != std::string::npos) xmp[at + std::string(claim).size() - 2] = part1 ? 'A' : 'U';
    }
    metadata.replaceStreamData(xmp, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

// Text on page 1 in a Type 3 font whose glyph name is none of the standard glyph list, so
// that only a /ToUnicode map (given when asked) tells its characters.
void AddType3Text(QPDF& q, bool toUnicode) {
    QPDFObjectHandle glyph = QPDFObjectHandle::newStream(&q, "600 0 0 0 600 600 d1 0 0 600 600 re f\n");
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 600] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/Encoding << /Type /Encoding /Differences [65 /g1] >> /FirstChar 65 /LastChar 65 /Widths [600] >>");
    QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
    procs.replaceKey("/g1", glyph);
    font.replaceKey("/CharProcs", procs);
    if (toUnicode)
        font.replaceKey(
            "/ToUnicode",
            QPDFObjectHandle::newStream(&q,
                                        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def "
                                        "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <41> <0041> "
                                        "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n"));
    QPDFObjectHandle page = FirstPage(q);
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.getKey("/Font").isDictionary()) resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
    resources.getKey("/Font").replaceKey("/T3x", q.makeIndirectObject(font));
    page.addPageContents(QPDFObjectHandle::newStream(&q, "BT 0 0 1 rg /T3x 20 Tf 300 700 Td (AA) Tj ET\n"), false);
}

// The output intent's profile with another device class and colour space in its header.
std::string IntentProfileAs(QPDF& q, const std::string& deviceClass, const std::string& space) {
    QPDFObjectHandle profile = q.getRoot().getKey("/OutputIntents").getArrayItem(0).getKey("/DestOutputProfile");
    std::shared_ptr<Buffer> data = profile.getStreamData(qpdf_dl_generalized);
    std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    bytes.replace(12, 4, deviceClass);
    bytes.replace(16, 4, space);
    return bytes;
}

// The output intent's destination profile rewritten with another device class and colour
// space.
void ReclassIntentProfile(QPDF& q, const std::string& deviceClass, const std::string& space) {
    QPDFObjectHandle profile = q.getRoot().getKey("/OutputIntents").getArrayItem(0).getKey("/DestOutputProfile");
    profile.replaceStreamData(IntentProfileAs(q, deviceClass, space), QPDFObjectHandle::newNull(),
                              QPDFObjectHandle::newNull());
}

// A square on page 1 painted in an ICC-based space whose profile is a copy of the output
// intent's with another device class.
void PaintICCBased(QPDF& q, const std::string& deviceClass) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, IntentProfileAs(q, deviceClass, "RGB "));
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    QPDFObjectHandle space = QPDFObjectHandle::newArray();
    space.appendItem(QPDFObjectHandle::newName("/ICCBased"));
    space.appendItem(stream);
    QPDFObjectHandle page = FirstPage(q);
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.getKey("/ColorSpace").isDictionary())
        resources.replaceKey("/ColorSpace", QPDFObjectHandle::newDictionary());
    resources.getKey("/ColorSpace").replaceKey("/CSI", space);
    page.addPageContents(QPDFObjectHandle::newStream(&q, "q /CSI cs 0 0 1 sc 300 600 20 20 re f Q\n"), false);
}

enum Route { kOK, kError };

// A change made in a copy of each part's file, and the route of each copy under its part's
// profile.
struct Copy {
    const char* name;
    std::function<void(QPDF&)> edit;  // none: a qpdf rewrite with compressed object streams
    Route part1, part2;
};

class PDFADocumentRulesJob : public ::testing::Test {
protected:
    void SetUp() override {
        GpetRegisterDocumentItems();
        GpetRegisterStandardsItems();
    }
    TestFolder folder;
};

// One job per profile over every copy of the part's file; the route each input took.
std::map<std::string, Route> RoutesOfJob(const TestFolder& folder, const std::vector<std::string>& inputs, int part) {
    const std::string out = "out" + std::to_string(part);
    const fs::path ticket = folder / (out + ".xml");
    std::ofstream(ticket) << PreflightTicket(
        inputs, "<Output folder=\"" + out + "\" name=\"p\"/>",
        TicketParameter("TarvexTask.Profile", "<URL>" + ShippedProfile(part).string() + "</URL>"));
    const ProcessResult run = RunProgram(WorkerPath(), {"--ticket", ticket.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, Route> routes;
    for (const auto& [folderName, route] : {std::pair<const char*, Route>{"TarvexOK", kOK}, {"TarvexError", kError}}) {
        const fs::path dir = folder / out / folderName;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            for (const std::string& input : inputs) {
                const std::string stem = fs::path(input).stem().string();
                const std::string file = entry.path().filename().string();
                if (file == "p-" + stem + ".pdf") routes[input] = route;
            }
    }
    return routes;
}

TEST_F(PDFADocumentRulesJob, ShippedCheckProfilesRouteEachCopyByItsClause) {
    RequireTools("gs", "qpdf");
    const std::string page =
        "%!PS\n/Helvetica findfont 18 scalefont setfont 0 0 1 setrgbcolor 72 500 moveto (Archive) show\n"
        "1 0 0 setrgbcolor 72 300 200 100 rectfill showpage\n";
    std::map<int, std::string> good;
    for (int part : {1, 2}) {
        const fs::path dir = folder / ("gs" + std::to_string(part));
        fs::create_directories(dir);
        good[part] = MakeGhostscriptPDFA(dir.string(), part, page);
        ASSERT_FALSE(PdfBuilder::ReadFile(good[part]).empty());
    }
    const std::string archiveBytes = PdfBuilder::ReadFile(good[1]);
    // An additional-actions dictionary whose trigger opens a web page.
    auto uri = [](const char* trigger) {
        return std::string("<< ") + trigger + " << /S /URI /URI (http://example.org/) >> >>";
    };
    const std::vector<Copy> copies = {
        {"good", [](QPDF&) {}, kOK, kOK},
        // Compressed object streams: PDF/A-1 (on PDF 1.4) has none; ISO 19005-2 allows them.
        {"object-streams", nullptr, kError, kOK},
        // Appearance dictionaries hold only /N, for links as for any annotation (ISO 19005-1
        // 6.5.3, ISO 19005-2 6.3.3).
        {"link-normal-appearance", [](QPDF& q) { AddLink(q, false); }, kOK, kOK},
        {"link-down-appearance", [](QPDF& q) { AddLink(q, true); }, kError, kError},
        // A popup needs /F under ISO 19005-1 6.5.3, not under ISO 19005-2 6.3.2.
        {"popup-without-flags",
         [](QPDF& q) {
             AddAnnotation(q, QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Popup /Rect [100 100 200 150] >>"));
         },
         kError, kOK},
        {"popup-printed",
         [](QPDF& q) {
             AddAnnotation(q,
                           QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Popup /F 4 /Rect [100 100 200 150] >>"));
         },
         kOK, kOK},
        // Additional actions of a page: forbidden by ISO 19005-2 6.5.2 only.
        {"page-additional-actions",
         [uri](QPDF& q) { FirstPage(q).replaceKey("/AA", QPDFObjectHandle::parse(uri("/O"))); }, kOK, kError},
        // Forms: a clean text field passes; widget additional actions and NeedAppearances do
        // not (ISO 19005-1 6.6.2 and 6.9, ISO 19005-2 6.4.1).
        {"text-field", [](QPDF& q) { AddTextField(q, "", "/NeedAppearances false"); }, kOK, kOK},
        {"widget-additional-actions", [uri](QPDF& q) { AddTextField(q, "/AA " + uri("/Fo"), ""); }, kError, kError},
        {"need-appearances", [](QPDF& q) { AddTextField(q, "", "/NeedAppearances true"); }, kError, kError},
        // Optional content: none under ISO 19005-1 6.1.13; under ISO 19005-2 6.9 each
        // configuration has a name of its own.
        {"layers-named-apart", [](QPDF& q) { AddLayers(q, "Default", "Print"); }, kError, kOK},
        {"layers-named-alike", [](QPDF& q) { AddLayers(q, "Default", "Default"); }, kError, kError},
        // Embedded files: none under ISO 19005-1 6.1.11; PDF/A files only under ISO 19005-2
        // 6.8.
        {"embedded-archive", [archiveBytes](QPDF& q) { AddEmbeddedFile(q, "archive.pdf", archiveBytes); }, kError, kOK},
        {"embedded-text", [](QPDF& q) { AddEmbeddedFile(q, "notes.txt", "plain text\n"); }, kError, kError},
        // Document requirements in the catalog: ISO 19005-2 6.11 forbids them.
        {"requirements",
         [](QPDF& q) {
             q.getRoot().replaceKey("/Requirements",
                                    QPDFObjectHandle::parse("[<< /Type /Requirement /S /EnableJavaScripts >>]"));
         },
         kOK, kError},
        // The metadata stream rules on /Type, /Subtype and /Filter (ISO 19005-1 6.7.2,
        // ISO 19005-2 6.6.2.1) name the catalog's stream; a page's may be deflated and untyped.
        {"page-metadata-deflated", AddDeflatedPageMetadata, kOK, kOK},
        // The packets of pages are XMP of the predefined or described schemas (ISO 19005-1
        // 6.7.9, ISO 19005-2 6.6.2.3.1), and under ISO 19005-2 6.6.2.1 UTF-8 as XMP asks of PDF.
        {"page-metadata-undescribed",
         [](QPDF& q) { AddPageMetadata(q, "xmlns:ex=\"http://example.com/ns/\"", "<ex:Rating>5</ex:Rating>", false); },
         kError, kError},
        {"page-metadata-utf16",
         [](QPDF& q) {
             AddPageMetadata(q, "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"", "<xmp:CreatorTool>t</xmp:CreatorTool>",
                             true);
         },
         kOK, kError},
        // A font's metadata is XMP (ISO 19005-1 6.7.9, ISO 19005-2 6.6.2.1); the /Type and
        // /Subtype rule names the catalog's stream only.
        {"font-metadata-untyped",
         [](QPDF& q) {
             AddFontMetadata(q,
                             "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
                             "xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                             "<rdf:Description rdf:about=\"\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>");
         },
         kOK, kOK},
        {"font-metadata-broken", [](QPDF& q) { AddFontMetadata(q, "<x:xmpmeta"); }, kError, kError},
        // ISO 19005-2 6.8: the file specification of an embedded file holds /F and /UF.
        {"embedded-archive-without-uf",
         [archiveBytes](QPDF& q) {
             AddEmbeddedFile(q, "archive.pdf", archiveBytes);
             QPDFObjectHandle names = q.getRoot().getKey("/Names").getKey("/EmbeddedFiles").getKey("/Names");
             names.getArrayItem(1).removeKey("/UF");
         },
         kError, kError},
        // Annotation types (ISO 19005-1 6.5.2, ISO 19005-2 6.3.1).
        {"sound-annotation", [](QPDF& q) { AddAnnotation(q, "/Subtype /Sound /F 4 /Sound 0", true); }, kError, kError},
        {"file-attachment-annotation",
         [](QPDF& q) {
             AddAnnotation(q, "/Subtype /FileAttachment /F 4 /FS << /Type /Filespec /F (notes.txt) >>", true);
         },
         kError, kOK},
        {"polygon-annotation",
         [](QPDF& q) { AddAnnotation(q, "/Subtype /Polygon /F 4 /Vertices [100 100 120 120 100 120]", true); }, kError,
         kOK},
        // Flags (ISO 19005-1 6.5.3, ISO 19005-2 6.3.2): printed, never hidden; ToggleNoView
        // is a rule of part 2.
        {"hidden-annotation", [](QPDF& q) { AddAnnotation(q, "/Subtype /Square /F 6", true); }, kError, kError},
        {"toggle-no-view-annotation", [](QPDF& q) { AddAnnotation(q, "/Subtype /Square /F 260", true); }, kOK, kError},
        // Appearances: required by ISO 19005-2 6.3.3 only.
        {"stamp-without-appearance", [](QPDF& q) { AddAnnotation(q, "/Subtype /Stamp /F 4", false); }, kOK, kError},
        // Opacity and colours of annotations (ISO 19005-1 6.5.3; the file's output intent is RGB).
        {"half-opaque-annotation", [](QPDF& q) { AddAnnotation(q, "/Subtype /Square /F 4 /CA 0.5", true); }, kError,
         kOK},
        {"coloured-annotation", [](QPDF& q) { AddAnnotation(q, "/Subtype /Square /F 4 /C [1 0 0] /IC [0 0 1]", true); },
         kOK, kOK},
        // Action types (ISO 19005-1 6.6.1, ISO 19005-2 6.5.1).
        {"link-web-address",
         [](QPDF& q) { AddAnnotation(q, "/Subtype /Link /F 4 /A << /S /URI /URI (http://example.org/) >>", false); },
         kOK, kOK},
        {"link-javascript",
         [](QPDF& q) { AddAnnotation(q, "/Subtype /Link /F 4 /A << /S /JavaScript /JS (app.alert(1)) >>", false); },
         kError, kError},
        {"link-named-print",
         [](QPDF& q) { AddAnnotation(q, "/Subtype /Link /F 4 /A << /S /Named /N /Print >>", false); }, kError, kError},
        {"link-embedded-go-to",
         [](QPDF& q) {
             AddAnnotation(q, "/Subtype /Link /F 4 /A << /S /GoToE /T << /R /C /N (a) >> /D [0 /Fit] >>", false);
         },
         kError, kOK},
        {"open-action-hide",
         [](QPDF& q) { q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /Hide /T (a) >>")); },
         kError, kError},
        {"document-javascript",
         [](QPDF& q) {
             q.getRoot().replaceKey(
                 "/Names",
                 QPDFObjectHandle::parse("<< /JavaScript << /Names [ (a) << /S /JavaScript /JS (1) >> ] >> >>"));
         },
         kError, kError},
        // Additional actions of the catalog (both parts) and a widget's action (ISO 19005-1
        // 6.6.1, ISO 19005-2 6.4.1).
        {"catalog-additional-actions",
         [uri](QPDF& q) { q.getRoot().replaceKey("/AA", QPDFObjectHandle::parse(uri("/WC"))); }, kError, kError},
        {"widget-action", [](QPDF& q) { AddTextField(q, "/A << /S /URI /URI (http://example.org/) >>", ""); }, kError,
         kError},
        // XFA forms (ISO 19005-2 6.4.2).
        {"xfa-form", [](QPDF& q) { AddTextField(q, "", "/XFA (<xdp/>)"); }, kOK, kError},
        {"needs-rendering", [](QPDF& q) { q.getRoot().replaceKey("/NeedsRendering", QPDFObjectHandle::newBool(true)); },
         kOK, kError},
        // Optional content configurations (ISO 19005-2 6.9): named, every group in /Order,
        // no /AS.
        {"layers-default-unnamed",
         [](QPDF& q) {
             AddLayers(q, "Default", "Print");
             q.getRoot().getKey("/OCProperties").getKey("/D").removeKey("/Name");
         },
         kError, kError},
        {"layers-missing-from-order",
         [](QPDF& q) {
             AddLayers(q, "Default", "Print");
             q.getRoot().getKey("/OCProperties").getKey("/D").replaceKey("/Order", QPDFObjectHandle::newArray());
         },
         kError, kError},
        {"layers-automatic-states",
         [](QPDF& q) {
             AddLayers(q, "Default", "Print");
             q.getRoot().getKey("/OCProperties").getKey("/D").replaceKey("/AS", QPDFObjectHandle::newArray());
         },
         kError, kError},
        // The output intent's profile is an output or a monitor profile of Gray, RGB or CMYK
        // colour (ISO 19005-1 6.2.2, ISO 19005-2 6.2.3); ghostscript's copy holds a monitor one.
        {"output-intent-output-profile", [](QPDF& q) { ReclassIntentProfile(q, "prtr", "RGB "); }, kOK, kOK},
        {"output-intent-input-profile", [](QPDF& q) { ReclassIntentProfile(q, "scnr", "RGB "); }, kError, kError},
        {"output-intent-lab-profile", [](QPDF& q) { ReclassIntentProfile(q, "mntr", "Lab "); }, kError, kError},
        // The profile of an ICC-based space is an input, display, output or colour space
        // conversion profile (ISO 19005-1 6.2.3.2, ISO 19005-2 6.2.4.2).
        {"icc-based-input-profile", [](QPDF& q) { PaintICCBased(q, "scnr"); }, kOK, kOK},
        {"icc-based-abstract-profile", [](QPDF& q) { PaintICCBased(q, "abst"); }, kError, kError},
        // A file claiming level A (part 1) or U (part 2) is judged by the level B check as
        // what it claims: its text maps to Unicode (ISO 19005-1 6.3.8, ISO 19005-2
        // 6.2.11.7.2), which a file claiming B need not.
        {"claims-unicode-level", [](QPDF& q) { ClaimUnicodeLevel(q); }, kOK, kOK},
        {"unmapped-text", [](QPDF& q) { AddType3Text(q, false); }, kOK, kOK},
        {"unmapped-text-claims-unicode-level",
         [](QPDF& q) {
             AddType3Text(q, false);
             ClaimUnicodeLevel(q);
         },
         kError, kError},
        {"mapped-text-claims-unicode-level",
         [](QPDF& q) {
             AddType3Text(q, true);
             ClaimUnicodeLevel(q);
         },
         kOK, kOK},
        // Information entries against the XMP packet (ISO 19005-1 6.7.3, not asked by
        // ISO 19005-2): the eight entries of its table need their properties; /Trapped is not
        // among them (typesetting programs write /Trapped /False without pdf:Trapped).
        {"info-trapped-without-xmp",
         [](QPDF& q) { q.getTrailer().getKey("/Info").replaceKey("/Trapped", QPDFObjectHandle::newName("/False")); },
         kOK, kOK},
        {"info-title-without-xmp",
         [](QPDF& q) {
             q.getTrailer().getKey("/Info").replaceKey("/Title", QPDFObjectHandle::newString("Archive"));
         },
         kError, kOK},
    };
    for (int part : {1, 2}) {
        std::vector<std::string> inputs;
        for (const Copy& c : copies) {
            const std::string input = std::string(c.name) + "-" + std::to_string(part) + ".pdf";
            const std::string path = (folder / input).string();
            if (c.edit)
                WriteEditedPDFACopy(good[part], path, c.edit);
            else
                RunTestCommand("qpdf --object-streams=generate --newline-before-endstream -- " +
                               ShellQuote(good[part]) + " " + ShellQuote(path));
            ASSERT_TRUE(QpdfCheck(path)) << input;
            inputs.push_back(input);
        }
        const std::map<std::string, Route> routes = RoutesOfJob(folder, inputs, part);
        for (const Copy& c : copies) {
            SCOPED_TRACE(std::string(c.name) + " under PDFA-" + std::to_string(part) + "b-check.kfp");
            const auto found = routes.find(std::string(c.name) + "-" + std::to_string(part) + ".pdf");
            ASSERT_NE(found, routes.end()) << "no route";
            EXPECT_EQ(found->second, part == 1 ? c.part1 : c.part2);
        }
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
