#pragma once
// PDF/X files as ghostscript writes them (-dPDFX): a page of CMYK art and text in Helvetica
// (embedded as a subset), the version marks of PDF/X-1a:2001 (version 0) or PDF/X-3:2002
// (version 1), and an output intent with ghostscript's default CMYK profile. Header only.
#include <filesystem>
#include <fstream>
#include <string>

#include "ProcessSupport.h"

// Ghostscript's default CMYK profile, the output intent's destination profile.
inline const char* const kCMYKProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

inline const char* const kPDFXPage =
    "%!PS\n<< /PageSize [400 300] >> setpagedevice\n"
    "/Helvetica findfont 24 scalefont setfont\n"
    "0.1 0.2 0.3 0.4 setcmykcolor 40 40 150 100 rectfill\n"
    "0 0 0 1 setcmykcolor 40 200 moveto (PDF/X sample) show\nshowpage\n";

// The PDF/X version marks and the output intent (with ghostscript's default CMYK profile)
// that ghostscript writes into the file with -dPDFX.
inline std::string PDFXDefinitions(long version) {
    const std::string key = version == 0 ? "PDF/X-1:2001" : "PDF/X-3:2002";
    std::string marks = "/GTS_PDFXVersion (" + key + ") ";
    if (version == 0) marks += "/GTS_PDFXConformance (PDF/X-1a:2001) ";
    return "[ " + marks +
           "/Title (Sample) /Trapped /False /DOCINFO pdfmark\n"
           "[/_objdef {icc_PDFX} /type /stream /OBJ pdfmark\n"
           "[{icc_PDFX} << /N 4 >> /PUT pdfmark\n"
           "[{icc_PDFX} (" +
           std::string(kCMYKProfile) +
           ") (r) file /PUT pdfmark\n"
           "[/_objdef {OutputIntent_PDFX} /type /dict /OBJ pdfmark\n"
           "[{OutputIntent_PDFX} << /Type /OutputIntent /S /GTS_PDFX /OutputCondition (Commercial printing) "
           "/Info (none) /OutputConditionIdentifier (CGATS TR 001) /RegistryName (http://www.color.org) "
           "/DestOutputProfile {icc_PDFX} >> /PUT pdfmark\n"
           "[{Catalog} << /OutputIntents [ {OutputIntent_PDFX} ] >> /PUT pdfmark\n";
}

// Writes the PDF/X file of the version (0 or 1) to out, with its PostScript in the folder;
// false when ghostscript fails.
inline bool WriteGhostscriptPDFX(const std::filesystem::path& folder, long version, const std::filesystem::path& out) {
    const std::filesystem::path defs = folder / "pdfx-defs.ps", page = folder / "pdfx-page.ps";
    std::ofstream(defs) << PDFXDefinitions(version);
    std::ofstream(page) << kPDFXPage;
    const std::string command =
        "gs -q -dSAFER --permit-file-read=" + ShellQuote(kCMYKProfile) +
        " -dPDFX -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sColorConversionStrategy=CMYK -sOutputFile=" +
        ShellQuote(out.string()) + " " + ShellQuote(defs.string()) + " " + ShellQuote(page.string()) + " 2>&1";
    const GTestCommandResult gs = RunTestCommand(command);
    return gs.exitCode == 0 && std::filesystem::exists(out);
}
