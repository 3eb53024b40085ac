#pragma once
// Shared by the tests that run the standards items and the standards sections of older
// profiles over real files: this build's resources, the page ghostscript makes PDF/A files
// of, copies of ghostscript's PDF/X files broken on purpose, and a short text of findings.
// Header only.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "GFResourceFolders.h"
#include "GFileSystemBase.h"
#include "GPathName.h"
#include "FilterData.h"
#include "GhostscriptPDFA.h"
#include "OutsideJudges.h"
#include "ProcessSupport.h"

// Points the resources folder at the resources of this build, as a job has them (the
// default ICC profiles among them).
inline void UseBuildResources() {
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
}

// The metric files of the standard fonts, where the environment names no other folder.
inline void UseStandardFontMetrics() {
    if (!std::getenv("QX_PROG_ZELKOR_V161"))
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
}

// The message ids as a text (" 1 2 3", " (none)" when there are none).
template <class Ids>
std::string DescribeIds(const Ids& ids) {
    std::string text;
    for (auto id : ids) text += " " + std::to_string(id);
    return text.empty() ? " (none)" : text;
}

// A page of text in a standard font and coloured shapes, as PostScript for ghostscript.
inline const char* const kPDFAPagePostScript =
    "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Hello PDF/A) show\n"
    "0 0 1 setrgbcolor 72 72 200 100 rectfill 1 0 0 setrgbcolor 300 300 100 100 rectfill showpage\n";

// Ghostscript's PDF/A file of the part (1 or 2) of the page above, made in the folder.
inline std::string GhostscriptPDFAPage(const std::filesystem::path& folder, int part) {
    const std::string pdf = MakeGhostscriptPDFA(folder.string(), part, kPDFAPagePostScript);
    EXPECT_FALSE(PdfBuilder::ReadFile(pdf).empty());
    return pdf;
}

// An edit that breaks a conforming file in one point.
using PDFAEdit = std::function<void(QPDF&)>;

// A fault made in a copy of the good file of the part (1 or 2).
struct PDFAFault {
    const char* name;
    int part;
    PDFAEdit edit;
};

// A copy of the good file in the folder, named after the fault, changed by the edit; its path.
inline std::string BrokenPDFACopy(const std::filesystem::path& folder, const std::string& good, const std::string& name,
                                  const PDFAEdit& edit) {
    const std::string out = (folder / (name + ".pdf")).string();
    WriteEditedPDFACopy(good, out, edit);
    return out;
}

// A copy of the good file in the folder, named after the fault, encrypted by qpdf (AES-128,
// empty user password); its path.
inline std::string EncryptedPDFACopy(const std::filesystem::path& folder, const std::string& good,
                                     const std::string& name) {
    const std::string out = (folder / (name + ".pdf")).string();
    RunTestCommand("qpdf --encrypt '' owner 128 --use-aes=y -- " + ShellQuote(good) + " " + ShellQuote(out));
    return out;
}

// A copy of the good file in the folder, named after the case, rewritten by qpdf with its
// objects in compressed object streams and an end-of-line before each endstream (as the
// stream rule of PDF/A asks); its path.
inline std::string ObjectStreamPDFACopy(const std::filesystem::path& folder, const std::string& good,
                                        const std::string& name) {
    const std::string out = (folder / (name + ".pdf")).string();
    RunTestCommand("qpdf --object-streams=generate --newline-before-endstream -- " + ShellQuote(good) + " " +
                   ShellQuote(out));
    return out;
}

// Edits that break a conforming PDF/A file in one point.
inline QPDFObjectHandle PDFAFirstPage(QPDF& q) {
    return QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle();
}
// Adds a resource of the kind to page 1 (none for an empty kind) and content that uses it.
inline void AddPDFAPageContent(QPDF& q, const std::string& kind, const std::string& name, QPDFObjectHandle resource,
                               QPDFObjectHandle content) {
    QPDFObjectHandle page = PDFAFirstPage(q);
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!kind.empty()) {
        if (!resources.getKey(kind).isDictionary()) resources.replaceKey(kind, QPDFObjectHandle::newDictionary());
        resources.getKey(kind).replaceKey(name, resource);
    }
    page.addPageContents(content, false);
}
inline void AddPDFAPageContent(QPDF& q, const std::string& kind, const std::string& name, QPDFObjectHandle resource,
                               const std::string& content) {
    AddPDFAPageContent(q, kind, name, resource, QPDFObjectHandle::newStream(&q, content));
}
inline void AddPDFAUnembeddedFont(QPDF& q) {
    AddPDFAPageContent(q, "/Font", "/FH",
                       q.makeIndirectObject(QPDFObjectHandle::parse(
                           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")),
                       "BT /FH 18 Tf 0 g 72 500 Td (Not embedded) Tj ET\n");
}
inline void AddPDFATransparency(QPDF& q) {
    AddPDFAPageContent(q, "/ExtGState", "/GSA", QPDFObjectHandle::parse("<< /ca 0.5 /CA 0.5 >>"),
                       "q /GSA gs 1 0 0 rg 400 600 50 50 re f Q\n");
}
inline void AddPDFALzwContent(QPDF& q) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q);
    stream.replaceStreamData(Lzw("q 0 0 1 rg 300 500 40 40 re f Q\n"), QPDFObjectHandle::newName("/LZWDecode"),
                             QPDFObjectHandle::newNull());
    PDFAFirstPage(q).addPageContents(stream, false);
}
inline void RemovePDFAMetadata(QPDF& q) {
    q.getRoot().removeKey("/Metadata");
}
inline void RemovePDFAOutputIntents(QPDF& q) {
    q.getRoot().removeKey("/OutputIntents");
}
inline void AddPDFAJavaScriptAction(QPDF& q) {
    q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /JavaScript /JS (app.alert(1)) >>"));
}
inline void AddPDFALaunchAction(QPDF& q) {
    q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /Launch /F (a) >>"));
}

// What the outside tools see of a repaired file: the two fonts of a file whose added
// Helvetica was embedded, all embedded; no LZW filter left.
inline void ExpectTwoFontsEmbedded(const std::string& fixed) {
    const auto fonts = PdfFontsList(fixed);
    EXPECT_EQ(fonts.size(), 2u);
    for (const PdfFontsEntry& font : fonts) EXPECT_TRUE(font.embedded) << font.name;
}
inline void ExpectNoLzwLeft(const std::string& fixed) {
    EXPECT_EQ(RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(fixed) + " - | grep -c LZW").output,
              "0\n");
}

// Changes a copy of the file (its first page at hand) with qpdf's object model.
inline void EditPDFXCopy(const std::filesystem::path& in, const std::filesystem::path& out,
                         const std::function<void(QPDF&, QPDFObjectHandle)>& edit) {
    QPDF pdf;
    pdf.processFile(in.string().c_str());
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
    edit(pdf, page);
    QPDFWriter writer(pdf, out.string().c_str());
    writer.write();
}

// Adds a content stream to the page, with a resource of the given kind and name.
inline void AddPDFXPageContent(QPDF& pdf, QPDFObjectHandle page, const std::string& kind, const std::string& name,
                               QPDFObjectHandle resource, const std::string& content) {
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.getKey(kind).isDictionary()) resources.replaceKey(kind, QPDFObjectHandle::newDictionary());
    resources.getKey(kind).replaceKey(name, resource);
    QPDFPageObjectHelper(page).addPageContents(QPDFObjectHandle::newStream(&pdf, content), false);
}

// A fault made in a copy of a PDF/X file.
struct PDFXFault {
    const char* name;
    std::function<void(QPDF&, QPDFObjectHandle)> edit;
};

// The faults, "none" the unbroken copy.
inline const std::vector<PDFXFault>& PDFXFaults() {
    static const std::vector<PDFXFault> faults = {
        {"none", [](QPDF&, QPDFObjectHandle) {}},
        {"RGB image",
         [](QPDF& pdf, QPDFObjectHandle page) {
             QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(4 * 4 * 3, '\x80'));
             image.replaceDict(QPDFObjectHandle::parse(
                 "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
             AddPDFXPageContent(pdf, page, "/XObject", "/ImRGB", image, "q 50 0 0 50 250 40 cm /ImRGB Do Q\n");
         }},
        {"font not embedded",
         [](QPDF& pdf, QPDFObjectHandle page) {
             QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
             AddPDFXPageContent(pdf, page, "/Font", "/FHelv", font,
                                "BT 0 0 0 1 k /FHelv 12 Tf 40 160 Td (Not embedded) Tj ET\n");
         }},
        {"output intent missing", [](QPDF& pdf, QPDFObjectHandle) { pdf.getRoot().removeKey("/OutputIntents"); }},
        {"trim box missing", [](QPDF&, QPDFObjectHandle page) { page.removeKey("/TrimBox"); }},
        {"transparency",
         [](QPDF& pdf, QPDFObjectHandle page) {
             AddPDFXPageContent(pdf, page, "/ExtGState", "/GSHalf",
                                QPDFObjectHandle::parse("<< /Type /ExtGState /ca 0.5 >>"),
                                "q /GSHalf gs 0 0.5 0.5 0 k 200 150 80 80 re f Q\n");
         }},
        {"version key missing",
         [](QPDF& pdf, QPDFObjectHandle) { pdf.getTrailer().getKey("/Info").removeKey("/GTS_PDFXVersion"); }},
        {"JavaScript action",
         [](QPDF& pdf, QPDFObjectHandle) {
             pdf.getRoot().replaceKey("/OpenAction",
                                      QPDFObjectHandle::parse("<< /S /JavaScript /JS (app.alert\\(1\\)) >>"));
         }},
    };
    return faults;
}

// Writes a copy of the PDF/X file with the named fault made in it (a test failure when no
// fault has the name).
inline void WritePDFXFaultCopy(const std::string& fault, const std::filesystem::path& in,
                               const std::filesystem::path& out) {
    for (const PDFXFault& f : PDFXFaults())
        if (fault == f.name) return EditPDFXCopy(in, out, f.edit);
    ADD_FAILURE() << "no fault " << fault;
}
