#pragma once
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVExtGStateWalk.h"
#include "GOVStandardCheck.h"

class GOContentObject;

// What the PDF/X and PDF/A standards ask of the graphic state: halftones, blend modes and
// the overprint mode of ICC-based CMYK colour; and a selection of the objects painted under
// a graphic state of a given kind.

// The rules a halftone breaks (GOVHalftoneProblems).
enum class GOVHalftoneRule {
    kType,                // a halftone (or a component of a type 5 one) of a type other than 1 or 5
    kName,                // a /HalftoneName entry
    kTransferNotAllowed,  // a /TransferFunction where PDF allows none (a top-level halftone, or
                          // the component of a primary colorant)
    kTransferMissing,     // no /TransferFunction in the component of a non-primary colorant
};

struct GOVHalftoneProblem {
    GOVHalftoneRule rule;
    std::string detail;  // "HalftoneType 6", "Spot1", ...
};

// The rules of the standards that a halftone (/HT value) breaks: only types 1 and 5, no
// halftone names, and a transfer function in a halftone only where PDF requires one (in
// the components of a type 5 halftone for colorants other than the primaries Cyan,
// Magenta, Yellow, Black, Red, Green, Blue and Gray; the Default component may have one).
// The name /Default and an absent value break nothing.
std::vector<GOVHalftoneProblem> GOVHalftoneProblems(QPDFObjectHandle halftone);

// Whether a blend mode name (without the slash) is one of the blend modes of PDF 1.7
// (Normal, Compatible, the separable and the non-separable modes).
bool GOVIsStandardBlendMode(const std::string& mode);

// A check of the graphic state parameter dictionaries the selected pages can paint with
// (their resources, forms, patterns, soft masks, Type 3 glyphs and annotation appearances,
// used or not): each dictionary is judged once per run, and each problem logged on the
// first page that holds it with "Object" (the dictionary's resource name) and "Value".
class GOVCheckExtGStateEntries : public GOVStandardCheck {
public:
    using GOVStandardCheck::Visit;
    void StartProcessing() override { fWalk.Reset(); }
    void Visit(GOPage& page) override;

protected:
    GOVCheckExtGStateEntries(long id, long titleID);
    GOVCheckExtGStateEntries(const GOVCheckExtGStateEntries& other);
    // Judges one dictionary.
    virtual void CheckState(const std::string& name, QPDFObjectHandle state) = 0;
    // Logs a problem into the configuration of the given index.
    void LogState(size_t configuration, const std::string& name, const std::string& value);

private:
    GOVExtGStateWalk fWalk;
};

// Halftones (/HT) that the standards do not allow (GOVHalftoneProblems); one configuration
// per GOVHalftoneRule, in its order.
class GOVCheckPDFXHalftone : public GOVCheckExtGStateEntries {
public:
    GOVCheckPDFXHalftone();
    GOV_DECLARE_CLONE(GOVCheckPDFXHalftone)
    void LogConfiguration() override;

protected:
    void CheckState(const std::string& name, QPDFObjectHandle state) override;
};

// Blend modes (/BM, a name or each name of an array) other than those of PDF 1.7.
class GOVCheckBlendModes : public GOVCheckExtGStateEntries {
public:
    GOVCheckBlendModes();
    GOV_DECLARE_CLONE(GOVCheckBlendModes)
    void LogConfiguration() override;

protected:
    void CheckState(const std::string& name, QPDFObjectHandle state) override;
};

// Reports each selected object that paints in an ICC-based CMYK colour space (also as the
// base of an Indexed space, or DeviceCMYK that a DefaultCMYK space of its resources makes
// ICC-based) with overprint on and overprint mode 1: the later standards forbid that the
// mode, meant for device CMYK, changes how such colour overprints. checkFill looks at what
// is filled (fills, text fills, images and shadings: the non-stroking overprint), checkStroke
// at what is stroked. objects (GOVObjectKindMask) limits the objects looked at: 0 every
// painting object, kGOVObjectsVectorAndText or kGOVObjectsContentColors text, paths and
// shadings, kGOVObjectsImages images. Logs "ColorSpace".
class GOVCheckOverprintMode : public GOVStandardContentCheck {
public:
    GOVCheckOverprintMode(bool checkFill = true, bool checkStroke = true, long objects = 0);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckOverprintMode)
    using GOVStandardCheck::Visit;
    void Visit(GOContentObject& object) override;

    // Whether the object paints a fill (stroke: isStroke) in ICC-based CMYK under overprint
    // mode 1 with the matching overprint on; colorSpace names the space.
    static bool PaintsOverprintModeOne(const GOContentObject& object, bool isStroke, std::string* colorSpace = nullptr);

private:
    bool fCheckFill;
    bool fCheckStroke;
    long fObjects;
};

// Selects the painting objects whose graphic state has a property (Property).
class GOVSelectExtGState : public GOVContentSelect {
public:
    enum Property : long {
        kNonStandardHalftone = 1,   // a halftone that the standards do not allow (GOVHalftoneProblems)
        kHalftone = 2,              // any halftone but the device's default
        kTransfer = 3,              // a transfer function other than the identity or the default
        kHalftoneOrigin = 4,        // a halftone origin (/HTP, /HTO)
        kBlackGenerationOrUCR = 5,  // a black generation or under-colour removal function
        kOverprintModeOne = 6,      // overprint mode 1 with fill or stroke overprint on
        kNonStandardBlendMode = 7,  // a blend mode other than those of PDF 1.7
    };
    explicit GOVSelectExtGState(long property = kNonStandardHalftone);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectExtGState)
    bool Select(GOContentObject& object) override;
    long GetProperty() const { return fProperty; }

private:
    long fProperty;
};
