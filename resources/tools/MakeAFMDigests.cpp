// Writes the digests of the standard fonts' metrics files (see GFAFMMetrics::WriteDigest) into
// the resources' metrics folder, beside the links to the files themselves. A file that is
// missing or cannot be read gets no digest (and loses one written before): the engine then
// reads the file, and fails on it, as it would without digests.
//
// Usage: tarvex_make_afm_digests <folder of the metrics files> <metrics folder of the resources>
#include <cstdio>
#include <string>

#include "GException.h"
#include "GFAFMMetrics.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <afm folder> <output folder>\n", argv[0]);
        return 2;
    }
    const std::string from = argv[1], to = argv[2];
    const char* const fonts[] = {"Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                                 "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                 "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                                 "Symbol",      "ZapfDingbats"};
    int written = 0;
    for (const char* font : fonts) {
        const std::string leaf = GFAFMMetrics::GetStandard14FileLeaf(font);
        const std::string digest = to + "/" + GFAFMMetrics::GetDigestLeaf(leaf);
        try {
            GFAFMMetrics::WriteDigest(from + "/" + leaf, digest);
            ++written;
        } catch (const GException&) {
            std::remove(digest.c_str());
        }
    }
    std::printf("%d metrics digests written to %s\n", written, to.c_str());
    return 0;
}
