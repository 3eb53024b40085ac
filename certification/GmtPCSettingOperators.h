#pragma once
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
