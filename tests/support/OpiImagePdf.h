#pragma once
// A one-page document showing one image with OPI information: what the OPI checks and
// callbacks look at.
#include <string>

#include "PdfBuilder.h"

// The document: a page of `pageSize` x `pageSize` points showing a 1 x 1 grey image of the
// sample value as /Im, 50 pt wide at 10 10, whose OPI 1.3 dictionary names `hiresFile`.
inline PdfBuilder OpiImagePdf(const std::string& hiresFile, int pageSize, char sample) {
    PdfBuilder pdf;
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
        "/OPI << /1.3 << /Type /OPI /Version 1.3 /F (" +
            hiresFile + ") >> >>",
        std::string(1, sample));
    const std::string size = std::to_string(pageSize);
    pdf.AddPage("/MediaBox [0 0 " + size + " " + size + "] /Resources << /XObject << /Im " + std::to_string(image) +
                    " 0 R >> >>",
                "q 50 0 0 50 10 10 cm /Im Do Q\n");
    return pdf;
}
