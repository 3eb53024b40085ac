#pragma once
#include <set>
#include <string>

#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"

// Informs about the filters, data format and compression of a document.
//
// For every selected image it logs one finding (category "ImageInfo") with "FilterTypes"
// (the image's filters, outermost first), "IsCompressed" (a compressing filter is present)
// and "ImageType". At the end of the run it logs one finding for the document with the
// filters of every image and page content stream it saw ("FilterTypes", sorted),
// "IsCompressed" (every such stream is compressed) and "DataFormat" ("ASCII" when every
// stream's outermost filter is an ASCII filter, else "Binary"). Pages are seen page by
// page, so the document finding is an aggregate of the pages in scope.
class GOVInformFilterFormatCompr : public GOVContentVisitor<GOVDefaultInform> {
public:
    GOVInformFilterFormatCompr();
    GOV_DECLARE_LOGGING_CLONE(GOVInformFilterFormatCompr)

    void StartProcessing() override;
    void RunPage(GOVRunScope& scope) override;
    void RunDocumentEnd(GOVRunScope& scope) override;
    void Visit(GOContentObject& object) override;

    // Whether a filter compresses (everything but the ASCII filters and Crypt).
    static bool IsCompressing(const std::string& filter);
    static bool IsASCII(const std::string& filter);

private:
    void NoteStream(const std::vector<std::string>& filters);

    std::set<std::string> fFilters;
    bool fAllCompressed = true;
    bool fAllASCII = true;
    long fStreams = 0;
};

// Informs about every page in scope: one finding per page (category "PageBoxInfo") with
// "MediaBox", "CropBox", "TrimBox", "BleedBox", "ArtBox" (rectangles, inherited and
// defaulted as PDF says), "Rotate" and "PageScalingFactor" (the user unit).
class GOVInformPages : public GOVDefaultInform {
public:
    GOVInformPages();
    GOV_DECLARE_LOGGING_CLONE(GOVInformPages)

    void RunPage(GOVRunScope& scope) override;
};
