#pragma once
// PDF/A files as ghostscript writes them (-dPDFA) with an sRGB output intent, and copies of
// such files broken on purpose. Header only.
#include <functional>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"

// Ghostscript's PDF/A file of the part (1 or 2) made in the folder from the page's PostScript,
// with an sRGB output intent written by a definition file of its own (an ICC version 2
// profile for PDF/A-1, which takes the profiles of PDF 1.4); the file's path.
inline std::string MakeGhostscriptPDFA(const std::string& folder, int part, const std::string& pagePostScript) {
    const std::string icc = folder + "/srgb.icc", def = folder + "/pdfa_intent.ps", ps = folder + "/page.ps";
    const std::string pdf = folder + "/gs-pdfa" + std::to_string(part) + ".pdf";
    PdfBuilder::WriteFile(icc, part == 1 ? SRGBVersion2ProfileBytes() : SRGBProfileBytes());
    PdfBuilder::WriteFile(def, "%!\n/ICCProfile (" + icc +
                                   ") def\n"
                                   "[/_objdef {icc_PDFA} /type /stream /OBJ pdfmark\n"
                                   "[{icc_PDFA} << /N 3 >> /PUT pdfmark\n"
                                   "[{icc_PDFA} ICCProfile (r) file /PUT pdfmark\n"
                                   "[/_objdef {OutputIntent_PDFA} /type /dict /OBJ pdfmark\n"
                                   "[{OutputIntent_PDFA} << /Type /OutputIntent /S /GTS_PDFA1 /DestOutputProfile "
                                   "{icc_PDFA} /OutputConditionIdentifier (sRGB) >> /PUT pdfmark\n"
                                   "[{Catalog} << /OutputIntents [ {OutputIntent_PDFA} ] >> /PUT pdfmark\n");
    PdfBuilder::WriteFile(ps, pagePostScript);
    RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER --permit-file-read=" + ShellQuote(folder + "/") +
                   " -dPDFA=" + std::to_string(part) +
                   " -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB -sDEVICE=pdfwrite -sOutputFile=" +
                   ShellQuote(pdf) + " " + ShellQuote(def) + " " + ShellQuote(ps) + " 2>&1");
    return pdf;
}

// A copy of the good file changed by the edit (through qpdf's library), written to out.
inline void WriteEditedPDFACopy(const std::string& good, const std::string& out,
                                const std::function<void(QPDF&)>& edit) {
    QPDF pdf;
    pdf.processFile(good.c_str());
    edit(pdf);
    QPDFWriter w(pdf, out.c_str());
    w.setNewlineBeforeEndstream(true);  // as the file-structure rules of PDF/A-1 require
    // Streams keep the filters the edit gave them (the library would otherwise write an LZW
    // stream with Flate, mending the fault the copy is made to have).
    w.setDecodeLevel(qpdf_dl_none);
    w.setCompressStreams(false);
    w.write();
}
