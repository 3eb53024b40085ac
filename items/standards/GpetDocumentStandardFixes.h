#pragma once
#include "GpetPDFStandardsItems.h"

// The standard fixes of the PDF/X and PDF/A items that correct document settings, pages and
// metadata: kinds 4 (PDF version), 5 (page scaling), 7 (document title), 10 (trim box),
// 11 (trapped flag), 12 (viewer preferences), 13 (XMP file identifiers) and 15 (object
// metadata that is not well-formed).

// Kind 4: documents above PDF 1.3 are written as PDF 1.3 (only PDF/X-1a:2001 offers it).
class GpetFixPDFVersion : public GpetStandardFix<GpetFixPDFVersion, 4> {
public:
    GPET_DECLARE_STANDARD_FIX;
};

// Kind 5: removes the pages' scaling factor (/UserUnit); 30024 0 keeps the page's size.
class GpetFixPageScaling : public GpetStandardFix<GpetFixPageScaling, 5> {
public:
    enum Key : long { kMode = 30024 };
    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
};

// Kind 7: gives a document without a title the title 30015 (a title that is there stays).
class GpetFixDocumentTitle : public GpetStandardFix<GpetFixDocumentTitle, 7> {
public:
    enum Key : long { kTitle = 30015 };
    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
};

// Kind 10: sets the trim box of pages that lack one, the four lengths 30032 to 30035 inside
// the visible page.
class GpetFixSetTrimBox : public GpetStandardFix<GpetFixSetTrimBox, 10> {
public:
    enum Key : long { kLeft = 30032, kRight = 30033, kTop = 30034, kBottom = 30035 };
    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
};

// Kind 11: sets the trapped flag of documents whose flag is unknown: 30014 1 True, 2 False.
class GpetFixTrappedFlag : public GpetStandardFix<GpetFixTrappedFlag, 11> {
public:
    enum Key : long { kState = 30014 };
    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
};

// Kind 12: sets the page boxes of the viewer preferences ViewArea, ViewClip, PrintArea and
// PrintClip: flags 30016 to 30019, boxes 30020 to 30023 (0 media box, 1 crop box).
class GpetFixViewerPreferences : public GpetStandardFix<GpetFixViewerPreferences, 12> {
public:
    enum Key : long { kFirstFlag = 30016, kFirstBox = 30020 };
    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
};

// Kind 13: adds the XMP file identifiers a document lacks.
class GpetFixXMPFileIdentifier : public GpetStandardFix<GpetFixXMPFileIdentifier, 13> {
public:
    GPET_DECLARE_STANDARD_FIX;
};

// Kind 15: removes object metadata that is not well-formed; 30061 false removes the
// document's own packet as well. Format 2 (stored only when 30061 is false) holds the flag;
// format 1 dictionaries read as true. No older-profile import.
class GpetFixRemoveObjectMetadata : public GpetStandardFix<GpetFixRemoveObjectMetadata, 15> {
public:
    enum Key : long { kObjectsOnly = 30061 };
    using GpetStandardFix::GpetStandardFix;
    long GetVersion() const override { return 2; }
    const GpetParameterTable& Parameters() const override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Registers the fix kinds of this family with the item manager.
void GpetRegisterDocumentStandardFixes();
