#pragma once
#include "GContainers.h"
#include "GGeometry.h"
#include "GOPage.h"
#include "GOVCodes.h"
#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"
#include "GOVisitorSettings.h"

class GrRecordConfiguration;

// The layout of a page's boxes for print.
//
// Every layout asks for a finished page (trim box, or art box when there is no trim box) and
// for boxes that nest: finished page inside the bleed box inside the crop box inside the media
// box (boxes the page does not state are left out of the chain). The bleed layout adds two
// lengths: the bleed box (the media box when the page has no bleed box) reaches at least the
// bleed length beyond the finished page on every side, and the media box at least the margin
// length. The crop box rule: with eCropIsMedia the crop box, when stated, equals the media box;
// with eCropIsTrim it equals the finished page.
//
// The print-standard layout (eStandardTrimBox) asks for a finished page and for the finished
// page inside the bleed box inside the media box; the crop box, which only says what a viewer
// shows, takes no part.
class GOVChangePageBoxLayout;

class GOVPageBoxLayoutRules {
public:
    enum Purpose {
        eBoxesNested = kGOVLayoutBoxesNested,
        eBleedLayout = kGOVLayoutBleed,
        eStandardTrimBox = kGOVLayoutSetTrimBox
    };
    enum CropBoxAction { eCropIsTrim = kGOVCropIsTrim, eCropIsMedia = kGOVCropIsMedia };

    GOVPageBoxLayoutRules(long purpose, double bleed, double margin, long cropAction)
        : fPurpose(purpose), fBleed(bleed), fMargin(margin), fCropAction(cropAction) {}
    // The first rule the page breaks, as a text ("" when it keeps them all).
    std::string FirstBrokenRule(const GOPage& page) const;

    long fPurpose;
    double fBleed;
    double fMargin;
    long fCropAction;
};

// A visitor of the family Base that works with a page box layout: the rules (stored with the
// keys 1 to 4) and the PDF/X version (key 5).
template <class Base>
class GOVPageBoxLayoutVisitor : public Base {
protected:
    GOVPageBoxLayoutVisitor(long id, long titleID, const GOVPageBoxLayoutRules& rules, long pdfxVersion)
        : Base(id, 1, titleID), fRules(rules), fPDFXVersion(pdfxVersion) {}
    GOVPageBoxLayoutVisitor(long id, long titleID, const GOVPageBoxLayoutRules& rules, long pdfxVersion,
                            GOVFixFindings findings)
        : Base(id, 1, titleID, findings), fRules(rules), fPDFXVersion(pdfxVersion) {}
    const GOVSettingsTable* GetSettingsTable() const override;

    GOVPageBoxLayoutRules fRules;
    long fPDFXVersion;
};

// Reports every selected page whose boxes break the layout. Logs "Problem" and "MediaBox".
class GOVCheckPageBoxLayout : public GOVPageBoxLayoutVisitor<GOVDefaultCheck> {
public:
    GOVCheckPageBoxLayout(long purpose = GOVPageBoxLayoutRules::eBoxesNested, double bleed = 0.0, double margin = 0.0,
                          long cropAction = GOVPageBoxLayoutRules::eCropIsMedia, long pdfxVersion = 0);
    // A layout of a PDF/X version (the print-standard purpose), without lengths.
    GOVCheckPageBoxLayout(long purpose, long pdfxVersion);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPageBoxLayout)
    void Visit(GOPage& page) override;
};

// Rearranges the boxes of every page of the selected document that breaks the layout. The
// finished page is taken from the first box of the box order the page states (the media box
// when it states none of them), cut to the media box; then the trim box is that finished page,
// the bleed box reaches the bleed length beyond it (the stated bleed box, cut to the media box
// and grown to hold the finished page, in the nested layout), the media box grows to hold the
// bleed and the margin, the crop box follows its rule and an art box that does not lie inside
// the finished page is removed. With fixedBleed, the four lengths (left, right, top, bottom)
// replace the bleed length per side. The content is not touched. Logs "PageNumber" and the
// old "MediaBox".
//
// With the print-standard purpose (eStandardTrimBox, the constructor of purpose, version, flag
// and four lengths) a page that breaks that layout keeps its media box and crop box: a stated
// trim box (else art box) is cut to the media box, and a page that states neither gets a trim
// box, the crop box (the media box when there is none) cut to the media box and, with the
// flag, made smaller by the four lengths (left, right, top, bottom); a stated bleed box is cut
// to the media box and grown to hold the finished page. A page whose lengths leave no trim
// box is left as it is and logged as a failure ("PageNumber").
class GOVChangePageBoxLayout : public GOVPageBoxLayoutVisitor<GOVWholeDocumentChange> {
public:
    GOVChangePageBoxLayout(long purpose, long pdfxVersion, bool useLengths, double left, double right, double top,
                           double bottom);
    GOVChangePageBoxLayout(long purpose = GOVPageBoxLayoutRules::eBoxesNested, double bleed = 0.0, double margin = 0.0,
                           long cropAction = GOVPageBoxLayoutRules::eCropIsMedia,
                           const GTable<GOPage::PageBoxType>* boxOrder = nullptr, long pdfxVersion = 0,
                           bool fixedBleed = false, double left = 0.0, double right = 0.0, double top = 0.0,
                           double bottom = 0.0);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangePageBoxLayout)
    void StartProcessing() override { fFailure = nullptr; }
    void Visit(GODocument& document) override;
    // It sets and removes page boxes only: no page's content is read from them.
    bool ChangesNoPageContent() const override { return true; }

    // Sets the page's boxes to the layout; false, leaving the page as it was, when the layout
    // leaves the page without a finished page.
    bool ArrangePage(GOPage& page) const;

protected:
    void InitializeAttributes() override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    GTable<GOPage::PageBoxType> fBoxOrder;
    bool fFixedBleed;
    double fSides[4];  // left, right, top, bottom
    GrRecordConfiguration* fFailure = nullptr;

    bool ArrangeStandardPage(GOPage& page) const;
};
