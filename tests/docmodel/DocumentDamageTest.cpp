#include "DocumentTestSupport.h"

#include <random>

#include "GOAnnotation.h"

namespace {
// A small document that uses most of what the layer reads: an inherited page tree,
// boxes, rotation, fonts, an image, annotations with appearances, outlines, info.
std::string Sample() {
    PdfBuilder b;
    b.SetRootPagesEntries("/MediaBox [0 0 300 300] /Rotate 90");
    const int image =
        b.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                    std::string("\x00\x40\x80\xFF", 4));
    const int font = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int ap = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg 0 0 10 10 re f");
    const std::string res = "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /Im1 " +
                            std::to_string(image) + " 0 R >> >>";
    const int node = b.AddPagesNode(PdfBuilder::kRootPages, "/CropBox [5 5 295 295]");
    const int p1 = b.AddPage(res + " /TrimBox [10 10 290 290]",
                             "BT /F1 12 Tf 20 20 Td (Hello) Tj ET q 50 0 0 50 100 100 cm /Im1 Do Q", node);
    b.AddPage(res + " /Rotate 0 /Annots [<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N " +
                  std::to_string(ap) + " 0 R >> >>]",
              "0 0 1 RG 10 10 m 200 200 l S");
    const int outlines = b.ReserveObject();
    const int item = b.AddObject("<< /Title (One) /Parent " + std::to_string(outlines) + " 0 R /Dest [" +
                                 std::to_string(p1) + " 0 R /XYZ 0 0 null] >>");
    b.SetObject(outlines, "<< /Type /Outlines /First " + std::to_string(item) + " 0 R /Last " + std::to_string(item) +
                              " 0 R /Count 1 >>");
    b.SetCatalogEntries("/Outlines " + std::to_string(outlines) + " 0 R");
    b.SetInfoEntries("/Title (Sample) /Producer (test)");
    return b.Build();
}

// Reads everything the document level offers; any failure must be a GException.
void ReadAll(GODocument& doc) {
    for (const GAObject& o : doc.GetGADoc().GetAllObjects()) {
        if (!o.IsStream()) continue;
        GAStream s(o);
        if (s.CanDecode(GAStream::kDecodeAll)) {
            try {
                s.GetDecodedData(GAStream::kDecodeAll);
            } catch (const GException&) {
            }
        }
    }
    for (long i = 0; i < doc.GetNumPages(); ++i) {
        auto page = doc.GetPage(i);
        for (long type = GOPage::kMediaBox; type <= GOPage::kArtBox; ++type)
            page->GetPageBox(type, false, GOPage::kRotatedPageSpace);
        page->GetResources();
        for (const GOAnnotation& a : page->GetAnnotations()) {
            a.GetRect();
            a.GetAppearance();
        }
        try {
            page->GetContentData();
        } catch (const GException&) {
        }
    }
    GOBookmark root = doc.GetBookmarks(false);
    if (root.IsValid())
        for (const GOBookmark& b : root.GetChildren()) b.GetDestinationPageIndex();
    doc.GetInfo("Title");
    doc.GetXMPMetadata();
}
}  // namespace

// Randomly damaged copies of a document (bytes changed, cut off, lines dropped): each
// opens (repaired or not) and is read and saved, or fails with a GException; never a
// crash, a hang or a foreign exception. The seed is fixed so that runs repeat.
TEST_F(DocumentTest, RandomDamageNeverEscapesTheErrorPath) {
    const std::string sample = Sample();
    constexpr int kRounds = 100;
    std::mt19937 random(20261212);
    int opened = 0, refused = 0, saved = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::string bytes = sample;
        const int kind = round % 3;
        if (kind == 0) {
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        } else if (kind == 1) {
            bytes.resize(20 + random() % (bytes.size() - 20));
        } else {
            const size_t from = random() % bytes.size();
            const size_t to = bytes.find('\n', from);
            if (to != std::string::npos) bytes.erase(from, to - from);
        }
        const std::string path = Path("damaged.pdf");
        ASSERT_TRUE(PdfBuilder::WriteFile(path, bytes));
        try {
            GODocument doc{GPathName(path)};
            ++opened;
            ReadAll(doc);
            try {
                doc.Save(GADocSaveParams(1, GPathName(Path("saved.pdf"))));
                ++saved;
                // What a repaired document saves is a sound file. (Damage inside a content
                // stream stays as it was: content is rewritten only by the content layer.)
                std::string report;
                if (!QpdfCheck(Path("saved.pdf"), &report)) {
                    EXPECT_NE(report.find("(content, offset"), std::string::npos)
                        << "round " << round << ": " << report.substr(0, 600);
                }
            } catch (const GException&) {
            }
        } catch (const GException&) {
            ++refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": a foreign exception: " << e.what();
        }
    }
    EXPECT_EQ(opened + refused, kRounds);
    EXPECT_GT(opened, kRounds / 3);  // most damage is repaired
    EXPECT_GT(saved, kRounds / 3);
}
