#pragma once
#include "GContainers.h"
#include "GGeometry.h"
#include "GOPage.h"
#include "GOVCodes.h"
#include "GOVFamilies.h"
#include "GOVisitorSettings.h"

// The layout of a page's boxes for print.
//
// Every layout asks for a finished page (trim box, or art box when there is no trim box) and
// for boxes that nest: finished page inside the bleed box inside the crop box inside the media
// box (boxes the page does not state are left out of the chain). The bleed layout adds two
// lengths: the bleed box (the media box when the page has no bleed box) reaches at least the
// bleed length beyond the finished page on every side, and the media box at least the margin
// length. The crop box rule: with eCropIsMedia the crop box, when stated, equals the media box;
// with eCropIsTrim it equals the finished page.
class GOVChangePageBoxLayout;

class GOVPageBoxLayoutRules {
public:
    enum Purpose { eBoxesNested = kGOVLayoutBoxesNested, eBleedLayout = kGOVLayoutBleed };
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

// Reports every selected page whose boxes break the layout. Logs "Problem" and "MediaBox".
class GOVCheckPageBoxLayout : public GOVDefaultCheck {
public:
    GOVCheckPageBoxLayout(long purpose = GOVPageBoxLayoutRules::eBoxesNested, double bleed = 0.0, double margin = 0.0,
                          long cropAction = GOVPageBoxLayoutRules::eCropIsMedia, long pdfxVersion = 0);
    GOV_DECLARE_CLONE(GOVCheckPageBoxLayout)
    void Visit(GOPage& page) override;
    void LogConfiguration() override;

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

private:
    GOVPageBoxLayoutRules fRules;
    long fPDFXVersion;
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
class GOVChangePageBoxLayout : public GOVDefaultChange {
public:
    GOVChangePageBoxLayout(long purpose = GOVPageBoxLayoutRules::eBoxesNested, double bleed = 0.0, double margin = 0.0,
                           long cropAction = GOVPageBoxLayoutRules::eCropIsMedia,
                           const GTable<GOPage::PageBoxType>* boxOrder = nullptr, long pdfxVersion = 0,
                           bool fixedBleed = false, double left = 0.0, double right = 0.0, double top = 0.0,
                           double bottom = 0.0);
    GOV_DECLARE_CLONE(GOVChangePageBoxLayout)
    RunKind GetRunKind() const override { return kWholeDocument; }
    bool WantsContent() const override { return false; }
    void Visit(GODocument& document) override;
    void LogConfiguration() override;

    // Sets the page's boxes to the layout.
    void ArrangePage(GOPage& page) const;

protected:
    const GOVSettingsTable* GetSettingsTable() const override;
    void InitializeAttributes() override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    GOVPageBoxLayoutRules fRules;
    GTable<GOPage::PageBoxType> fBoxOrder;
    long fPDFXVersion;
    bool fFixedBleed;
    double fSides[4];  // left, right, top, bottom
};
