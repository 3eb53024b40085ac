// Writes the template documents of the default report layout: "ReportIcons.pdf" (one icon
// per page, each page's content one form) and "ReportTemplate.pdf" (the A4 page every
// report page starts from: a rule under the chapter title and one above the footer).
//
// Usage: tarvex_make_report_templates <folder>
#include <cstdio>
#include <string>

#include "GADict.h"
#include "GAArray.h"
#include "GAStream.h"
#include "GADocSaveParams.h"
#include "GException.h"
#include "GODocument.h"
#include "GOPage.h"

namespace {
// A circle of four Bezier curves.
std::string Disc(double cx, double cy, double r) {
    const double k = 0.5523 * r;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c f\n", cx + r,
                  cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy, cx - r,
                  cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    return buf;
}

const std::string kCross = "1 1 1 RG 1.3 w 1 J 3.2 3.2 m 6.8 6.8 l 3.2 6.8 m 6.8 3.2 l S\n";
const std::string kCheck = "1 1 1 RG 1.3 w 1 J 1 j 2.6 5.2 m 4.3 3.3 l 7.5 7 l S\n";

// Icon drawings in a 10 x 10 unit square, in the order of the pages.
struct Icon {
    const char* what;
    std::string content;
};

std::vector<Icon> Icons() {
    const std::string error = "0.8 0 0 rg\n" + Disc(5, 5, 4.6) + kCross;
    const std::string warning =
        "0.95 0.6 0 rg 5 9.6 m 0.4 0.6 l 9.6 0.6 l h f\n"
        "0 g 4.45 3.6 1.1 3.9 re f 4.45 1.7 1.1 1.1 re f\n";
    const std::string fix = "0 0.5 0 rg\n" + Disc(5, 5, 4.6) + kCheck;
    const std::string signOff = "0 0 0.7 rg\n" + Disc(5, 5, 4.6) + kCheck;
    const std::string failure = "0.6 0 0.6 rg 0.5 0.5 9 9 re f\n" + kCross;
    const std::string help = "0.1 0.3 0.8 rg\n" + Disc(5, 5, 4.6) + "1 g 4.4 2.2 1.2 3.8 re f 4.4 6.8 1.2 1.2 re f\n";
    const std::string link =
        "0.3 G 0.9 w 1 1 6 6 re S 0.3 g 0.9 w 4.5 5.5 m 8.6 9.1 l S 6.3 9.4 m 9.5 9.5 l 9.4 6.3 l h f\n";
    return {{"object link", link}, {"web help", help},   {"fix", fix},         {"sign-off", signOff},
            {"warning", warning},  {"error", error},     {"failure", failure}, {"fix", fix},
            {"sign-off", signOff}, {"warning", warning}, {"error", error},     {"failure", failure}};
}

// Pages 1 to 7 hold the small icons (object link, web help, fix, sign-off, warning, error,
// failure; 10 points), pages 8 to 12 the large ones (fix, sign-off, warning, error,
// failure; 20 points).
void WriteIcons(const std::string& path) {
    GODocument doc(true);
    GADoc ga = doc.GetGADoc();
    std::vector<Icon> icons = Icons();
    for (size_t i = 0; i < icons.size(); ++i) {
        const double size = i < 7 ? 10 : 20;
        const double scale = size / 10;
        GAStream form(ga, GBuffer(icons[i].content));
        GADict dict = form.GetDict();
        dict.PutName("Type", GName("XObject"));
        dict.PutName("Subtype", GName("Form"));
        dict.Put("BBox", GAArray::FromReals(ga, {0, 0, 10, 10}));
        dict.Put("Matrix", GAArray::FromReals(ga, {scale, 0, 0, scale, 0, 0}));
        dict.Put("Resources", GADict(ga));

        std::shared_ptr<GOPage> page = doc.InsertPage(static_cast<long>(i), GRect(0, 0, size, size));
        GADict resources = page->GetResources(true);
        GADict xobjects(ga);
        xobjects.Put("Icon", form);
        resources.Put("XObject", xobjects);
        page->SetContentData(GBuffer("q /Icon Do Q\n"));
    }
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(path)));
}

void WriteTemplate(const std::string& path) {
    GODocument doc(true);
    std::shared_ptr<GOPage> page = doc.InsertPage(0, GRect(0, 0, 595.28, 841.89));
    page->SetContentData(GBuffer("q 0.55 G 0.6 w 42 782 m 553 782 l S 42 64 m 553 64 l S Q\n"));
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(path)));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    try {
        WriteIcons(folder + "/ReportIcons.pdf");
        WriteTemplate(folder + "/ReportTemplate.pdf");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
