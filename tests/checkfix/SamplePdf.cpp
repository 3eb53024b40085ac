/*
 * Writes a small two-page PDF from hand-written object text, and gives the tests a fixture that
 * starts the visitor layer and installs an actor before each test. Each object is added before the
 * one that cites it, because the number needed for the reference is what the add call returns. The
 * font metrics folder is set once per suite, ahead of the setup for each test.
 */
#include <unistd.h>

#include "SamplePdf.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include "GFResourceFolders.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GPathName.h"
#include "PdfBuilder.h"
#include "ImageXObjectEntries.h"
#include "DeflateData.h"

std::string MakeSamplePdf(const std::string& dir) {
    PdfBuilder b;
    const int helv = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int times =
        b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    std::string rgb(16 * 16 * 3, '\x80');
    const int im1 = b.AddStream(ImageEntries(16, 16, "/DeviceRGB", 8), rgb);
    std::string gray(300 * 300, '\x40');
    // The samples are deflated here, so the dictionary text has to name the matching filter.
    const int im2 = b.AddStream(ImageEntries(300, 300, "/DeviceGray", 8) + " /Filter /FlateDecode", Deflate(gray));
    // The form draws the image in a unit square; page 2 scales that square to 72 points, so 300
    // samples cover one inch.
    const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im2 " +
                                     std::to_string(im2) + " 0 R >> >>",
                                 "q 1 0 0 1 0 0 cm /Im2 Do Q\n");
    b.AddPage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(helv) +
                  " 0 R >> /XObject << /Im1 " + std::to_string(im1) + " 0 R >> >>",
              "BT /F1 12 Tf 72 700 Td (Hello World) Tj ET\n"
              "q 100 0 0 100 72 500 cm /Im1 Do Q\n"
              "q 1 0 0 RG 2 w 72 400 m 300 400 l S Q\n");
    b.AddPage("/MediaBox [0 0 595 842] /Resources << /Font << /F2 " + std::to_string(times) +
                  " 0 R >> /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>",
              "BT /F2 24 Tf 100 600 Td (Second page) Tj ET\n"
              "q 72 0 0 72 300 300 cm /Fm1 Do Q\n");
    // Tests run as separate processes at the same time: each writes its own file.
    const std::string path = dir + "/findings-sample-" + std::to_string(::getpid()) + ".pdf";
    EXPECT_TRUE(b.WriteTo(path));
    return path;
}

void CheckfixFileTest::SetUpTestSuite() {
    GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
}

void CheckfixFileTest::SetUp() {
    GOVActionsLayer::Initialize();
    GOVActor::SetInstance(new GOVDefaultActor);
}

void CheckfixFileTest::TearDown() {
    // Takes SetUp back in reverse order: the actor goes before the layer is finalized.
    GOVActor::SetInstance(nullptr);
    GOVActionsLayer::Finalize();
}
