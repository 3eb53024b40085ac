#pragma once
// A small two-page document written by ghostscript, for checks whose findings are compared
// with what poppler's tools say of the same file. Header only.
#include <fstream>
#include <string>

#include "ProcessSupport.h"

// Writes the PostScript to ps (prolog first) and its pdfwrite output to pdf: three fonts
// (Helvetica, Times-Roman, Courier), an 8 x 8 grey and a 4 x 4 RGB image, a 300 x 400
// first page and a 200 x secondHeight second page. True when ghostscript succeeded.
inline bool MakeGhostscriptTwoPageSample(const std::string& ps, const std::string& pdf, const std::string& prolog,
                                         int secondHeight) {
    std::ofstream(ps) << prolog
                      << "<< /PageSize [300 400] >> setpagedevice\n"
                         "/Helvetica findfont 14 scalefont setfont 20 350 moveto (Hello) show\n"
                         "/Times-Roman findfont 10 scalefont setfont 20 330 moveto (world) show\n"
                         "gsave 50 100 translate 100 100 scale 8 8 8 [8 0 0 -8 0 8]\n"
                         "{<00ff00ff00ff00ff>} image grestore\n"
                         "showpage\n"
                         "<< /PageSize [200 "
                      << secondHeight
                      << "] >> setpagedevice\n"
                         "/Courier findfont 12 scalefont setfont 20 100 moveto (Page two) show\n"
                         "gsave 10 10 translate 50 50 scale 4 4 8 [4 0 0 -4 0 4]\n"
                         "{<ff000000ff000000ff000000ff000000ff000000ff000000>} false 3 colorimage grestore\n"
                         "showpage\n";
    return RunTestCommand("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o " + ShellQuote(pdf) + " " + ShellQuote(ps))
               .exitCode == 0;
}
