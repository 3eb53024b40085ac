#pragma once
#include "GpetProfileItem.h"

// The general settings of a profile (type 141, category 115; one per profile): whether
// fixes run at all and log their changes, which inventories of the document the report
// gathers, and by which page box page sizes are judged. Its own visitors are the
// inventory informs; the compiler and other items read its parameters by key.
// Visitors: the inventory informs (GOVInformColors, GOVInformFonts, GOVInformImages, GOVInformInks,
// GOVInformLayers, GOVInformOPI, GOVInformOutputIntent, GOVInformPageBoxes) the inventory flags ask for.
// Compares: when both profiles have the pages category on, by the page box; otherwise as strict.
class GpetGeneral : public GpetItem<141, kGpetGroupAll> {
public:
    enum Key : long {
        kFixingEnabled = 2000,
        kFixLogging = 2001,
        kFontsInventory = 2002,
        kImagesInventory = 2003,
        kColorsInventory = 2004,
        kOPIInventory = 2005,
        kStored2006 = 2006,
        kStored2007 = 2007,
        kPageBoxesInventory = 2008,
        kOutputIntentInventory = 2009,
        kSignOffAllowed = 2010,
        kStored2011 = 2011,
        kStored2012 = 2012,
        kStored2013 = 2013,
        kStored2014 = 2014,
        kStored2015 = 2015,
        kStored2016 = 2016,
        kInksInventory = 2017,
        kLayersInventory = 2018,
        kPageBox = 6011,
        kItemFormatVersion = 100005,
    };
    static constexpr long kCategory = 115;

    long GetVersion() const override { return 3; }
    GPET_DECLARE_ITEM_SLOTS;
    GPET_DECLARE_ITEM_COMPARISON;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
};
