#pragma once
#include <cstdint>

#include "GpetPDFStandardsItems.h"
#include "GpetProfileItem.h"

class GOColorSpaceResource;

// The output intent item (type 7, category 100): checks the document's PDF/X output intent
// against an expected ICC profile and expected output condition texts; its fix writes an
// output intent.
// Visitors: check GOVSelectPDFXOutputIntent and GOVCheckPDFXOutputIntent; fix
// GOVSelectPDFXOutputIntent and GOVChangePDFXOutputIntent.
// Compares: equal with the same version and the same checks (rule, and for rule 0 the
// identifier or profile name); at least as strict when every check the other item has on
// is on here with the same version, rule and (rule 0) identifier or profile name.
class GpetOutputIntent : public GpetItem<7> {
public:
    enum Key : long {
        kFixWriteConditions = 30002,
        kFixWriteICC = 30004,
        kFixIdentifier = 30005,
        kFixRegistry = 30006,
        kFixColorSpace = 30007,
        kIdentifier = 30045,
        kRegistry = 30046,
        kColorSpace = 30047,
        kCheckICC = 30048,
        kICCRule = 30049,
        kCheckConditions = 30050,
        kTextRule = 30051,
        kProfile = 30052,
        kVersion = 30056,
        kVersion5Text = 30057,
    };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void SetDefaults() override;
    void ReadParameters(const GOPDFDict& dict) override;
    GPET_DECLARE_ITEM_COMPARISON;
};

// The default colour space item (type 8, category 100): checks the document's default
// colour spaces; its fix sets them from the three profiles it holds (gray, RGB, CMYK).
// Visitors: check GOVSelectDefaultColors and GOVCheckDefaultColors; fix GOVChangeDefaultColors
// after the pre-selection of everything.
class GpetDefaultColorSpace : public GpetItem<8, kGpetGroupNone, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 30041, kGrayProfile = 30042, kRGBProfile = 30043, kCMYKProfile = 30044 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void SetDefaults() override;
    void ReadParameters(const GOPDFDict& dict) override;
};

// Fix kind 2: replaces device colour by ICC-based colour made from three profiles (gray,
// RGB, CMYK), each with its switch.
class GpetFixDefaultColorSpace : public GpetStandardFix<GpetFixDefaultColorSpace, 2> {
public:
    enum Key : long {
        kReplaceFirst = 30008,
        kReplaceSecond = 30009,
        kReplaceThird = 30010,
        kFirstProfile = 30036,
        kSecondProfile = 30037,
        kThirdProfile = 30038,
    };

    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
    void SetDefaults() override;
    void ReadParameters(const GOPDFDict& dict) override;
};

// Fix kind 3: sets the PDF/X output intent (condition texts and/or profile).
class GpetFixICCProfile : public GpetStandardFix<GpetFixICCProfile, 3> {
public:
    enum Key : long {
        kWriteConditions = 30002,
        kProfile = 30003,
        kWriteICC = 30004,
        kIdentifier = 30005,
        kRegistry = 30006,
        kColorSpace = 30007,
    };

    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
    void SetDefaults() override;
    void ReadParameters(const GOPDFDict& dict) override;
};

// Fix kind 14: sets the PDF/A output intent (the PDF/X rules of the PDF/A version's parent).
class GpetFixPDFAOutputIntent : public GpetStandardFix<GpetFixPDFAOutputIntent, 14> {
public:
    enum Key : long {
        kWriteConditions = 30002,
        kProfile = 30003,
        kIdentifier = 30005,
        kRegistry = 30006,
        kColorSpace = 30007,
        kShareProfile = 30060,
    };

    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
    void SetDefaults() override;
    void ReadParameters(const GOPDFDict& dict) override;
};

// Stores the colour library's default profile of the colour type (2 gray, 3 RGB, 4 CMYK)
// under the key, with its name; with onlyWhenMissing, only when the item holds none there.
void GpetStoreDefaultICCProfile(GpetProfileItem& item, long key, int32_t colorType, bool onlyWhenMissing);

// Registers the output intent and default colour space items and fix kinds 2, 3 and 14.
void GpetRegisterOutputIntentItems();
