#pragma once
#include <memory>

#include "GBuffer.h"
#include "GmtPCOperators.h"

// Operators for settings of older profiles whose parameters span several fixed keys.

// Accepted PDF versions: the sets of versions that the two conditions report.
class GmtPCAcrobatVersions : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// Security settings; key 5004 in the candidate covers the single permissions.
class GmtPCSecurityType : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// Page box layout: kind, box and the two sizes.
class GmtPCPageBoxLayout : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// Page count: a condition, an exact count, or a multiple.
class GmtPCNumberOfPages : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// The type zone and whether it is in use.
class GmtPCTypeZone : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// Distances to the page edge, two sets.
class GmtPCCloseToPageEdge : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// Image rotation, restricted when on with an angle below 45.
class GmtPCImageRot : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// Image scaling, restricted when on with a limit above 0.
class GmtPCImageScale : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// Font embedding: two weakening keys and a narrowing key with its integer.
class GmtPCFontEmbed : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// Font vendor text with its on/off key.
class GmtPCFontVendor : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// OPI kind: 0, 1, or 2 covering both.
class GmtPCOPIType : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// ICC colour checks: a mode key and the eight ICC profile names.
class GmtPCICCColor : public GmtPCProfileOperator {
public:
    GmtPCICCColor(const GmProfile& reference, const GmProfile& candidate, long modeKey)
        : GmtPCProfileOperator(reference, candidate), fModeKey(modeKey) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fModeKey;
};

// One colour remapping of a profile: four values and an optional name, shared between copies.
struct GmtPCColorRemapEntry {
    double values[4] = {};
    std::shared_ptr<const GBuffer> name;
    // Values equal at the current local precision, and the same name or none in both.
    bool operator==(const GmtPCColorRemapEntry& other) const;
};

// Colour remapping: a candidate may remap fewer colours, never one the reference keeps.
class GmtPCColorRemap : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
    // The entries in use, in entry order.
    static std::vector<GmtPCColorRemapEntry> EntriesInUse(const GmProfile& profile);
};

// Separations: their count condition and the list of separation names.
class GmtPCSeparations : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
    // The names of key 12013, 12018, 12019 ... up to the first empty one.
    static std::vector<GBuffer> NameList(const GmProfile& profile);
};

// Ink coverage and the process ink problems.
class GmtPCProcessInkProblem : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// The PDF/X output intent: version, and the two ways of naming the condition.
class GmtPCPDFXOutputIntent : public GmtPCProfileOperator {
public:
    using GmtPCProfileOperator::GmtPCProfileOperator;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};
