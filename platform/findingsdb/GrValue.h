#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <variant>
#include <vector>

#include "GBuffer.h"
#include "GGeometry.h"
#include "GName.h"
#include "GRange.h"
#include "GString.h"

class GOColorSpaceResource;
class GrValueFileInfo;
class GrValueInkCoverage;

// A colour space as a finding describes it: its family ("DeviceCMYK", "ICCBased",
// "Separation", ...) and family code (the object model's colour-space type), its number
// of components, its own name (the colorant of a Separation, the description of an ICC
// profile), the family of its alternate (or base) space and, for DeviceN and NChannel,
// the colorant names; for CIE-based and ICC spaces the white and black point, gamma,
// matrix and component ranges; for Indexed spaces the highest index. A description
// stays valid when the document is gone, so that findings can be stored.
//
// For report writers it also keeps the short names of the spaces it is made of, the CMYK
// values of a Separation's colorant over DeviceCMYK, the own Separation spaces of DeviceN
// colorants, and, for the spaces a report paints swatches with (Separation and the colorant
// spaces of DeviceN), the space itself, copied out of its document.
struct GrValueColorSpace {
    GName family;
    int32_t familyCode = 0;
    int32_t numComponents = 0;
    GString name;
    GName alternateFamily;
    std::vector<GString> colorants;
    std::vector<double> whitePoint;
    std::vector<double> blackPoint;
    std::vector<double> gamma;
    std::vector<double> matrix;
    std::vector<double> range;
    int32_t hiVal = 0;
    // The short name, with detail, of the alternate (or base, or underlying) space ("RGB",
    // "ICC (CMYK)", "Separation (Gold)"); empty when not known, then the family stands in.
    GString alternateName;
    // ICCBased: the short name of the space the profile describes colours in (empty when the
    // profile cannot be read).
    GString iccSpaceName;
    // Separation over DeviceCMYK: the colorant's C, M, Y, K at full tint; empty otherwise.
    std::vector<double> altCMYK;
    // DeviceN: for each colorant in order, its own Separation space from the space's
    // attributes; an entry of family code 0 where a colorant has none.
    std::vector<GrValueColorSpace> colorantSpaces;
    // The space itself, for painting with it (null when not kept). Not part of equality:
    // equal descriptions are the same colour space to a report.
    std::shared_ptr<GOColorSpaceResource> resource;

    bool operator==(const GrValueColorSpace& o) const {
        return family == o.family && familyCode == o.familyCode && numComponents == o.numComponents && name == o.name &&
               alternateFamily == o.alternateFamily && colorants == o.colorants && whitePoint == o.whitePoint &&
               blackPoint == o.blackPoint && gamma == o.gamma && matrix == o.matrix && range == o.range &&
               hiVal == o.hiVal && alternateName == o.alternateName && iccSpaceName == o.iccSpaceName &&
               altCMYK == o.altCMYK && colorantSpaces == o.colorantSpaces;
    }
    bool operator!=(const GrValueColorSpace& o) const { return !(*this == o); }
    // "Separation (Gold)", "DeviceCMYK", "ICCBased (sRGB IEC61966-2.1)".
    GString ToString() const;
};

// One value of a finding. Values are immutable and cheap to copy (complex payloads
// are shared). The type numbers are those the report writers ask for:
//   0 bool, 1 integer, 2 real, 3 text, 4 bytes, 5 name, 6 number range, 7 list of values,
//   8 table of colour spaces, 10 colour space, 11 rectangle, 12 file information,
//   13 list of rectangles, 16 ink coverage; -1 no value.
class GrValue {
public:
    enum Type : int32_t {
        eNone = -1,
        eBool = 0,
        eInt = 1,
        eReal = 2,
        eString = 3,
        eBuffer = 4,
        eName = 5,
        eRange = 6,
        eList = 7,
        eColorSpaceTable = 8,
        eColorSpace = 10,
        eRect = 11,
        eFileInfo = 12,
        eRectList = 13,
        eInkCoverage = 16,
    };

    GrValue() = default;
    explicit GrValue(bool v) : fType(eBool), fData(v) {}
    explicit GrValue(int v) : fType(eInt), fData(static_cast<int64_t>(v)) {}
    explicit GrValue(long v) : fType(eInt), fData(static_cast<int64_t>(v)) {}
    explicit GrValue(long long v) : fType(eInt), fData(static_cast<int64_t>(v)) {}
    explicit GrValue(double v) : fType(eReal), fData(v) {}
    explicit GrValue(const GString& v) : fType(eString), fData(std::make_shared<const GString>(v)) {}
    explicit GrValue(const char* utf8) : GrValue(GString(utf8)) {}
    explicit GrValue(const GBuffer& v) : fType(eBuffer), fData(std::make_shared<const GBuffer>(v)) {}
    explicit GrValue(const GName& v) : fType(eName), fData(v) {}
    explicit GrValue(const GRange& v) : fType(eRange), fData(std::make_shared<const GRange>(v)) {}
    explicit GrValue(const std::vector<GrValue>& v)
        : fType(eList), fData(std::make_shared<const std::vector<GrValue>>(v)) {}
    explicit GrValue(const GRect& v) : fType(eRect), fData(v) {}
    explicit GrValue(const std::vector<GRect>& v)
        : fType(eRectList), fData(std::make_shared<const std::vector<GRect>>(v)) {}
    explicit GrValue(const GrValueColorSpace& v)
        : fType(eColorSpace), fData(std::make_shared<const GrValueColorSpace>(v)) {}
    explicit GrValue(const std::vector<GrValueColorSpace>& v)
        : fType(eColorSpaceTable), fData(std::make_shared<const std::vector<GrValueColorSpace>>(v)) {}
    explicit GrValue(const GrValueFileInfo& v);
    explicit GrValue(const GrValueInkCoverage& v);

    Type GetType() const { return fType; }
    bool IsNone() const { return fType == eNone; }

    // Typed reads. Numbers convert between each other and texts read as numbers;
    // anything else gives the type's empty value.
    bool GetBool() const;
    int64_t GetInt() const;
    double GetReal() const;
    GString GetString() const;  // texts; names and bytes taken as UTF-8
    // The text of a text value as the value keeps it (null for other values).
    const GString* GetText() const;
    GBuffer GetBuffer() const;  // bytes; texts as UTF-8
    GName GetName() const;
    GRange GetRange() const;
    const std::vector<GrValue>& GetList() const;
    GRect GetRect() const;
    const std::vector<GRect>& GetRectList() const;
    const GrValueColorSpace* GetColorSpace() const;
    const std::vector<GrValueColorSpace>& GetColorSpaceTable() const;
    const GrValueFileInfo* GetFileInfo() const;
    const GrValueInkCoverage* GetInkCoverage() const;

    bool operator==(const GrValue& o) const;
    bool operator!=(const GrValue& o) const { return !(*this == o); }

    // The same value; a text keeps the characters of an equal text the pool already holds
    // (the findings of many objects name the same few fonts, types and spaces).
    GrValue SharedIn(class GrTextPool& pool) const;

private:
    using Data =
        std::variant<std::monostate, bool, int64_t, double, GName, GRect, std::shared_ptr<const GString>,
                     std::shared_ptr<const GBuffer>, std::shared_ptr<const GRange>,
                     std::shared_ptr<const std::vector<GrValue>>, std::shared_ptr<const std::vector<GRect>>,
                     std::shared_ptr<const GrValueColorSpace>, std::shared_ptr<const std::vector<GrValueColorSpace>>,
                     std::shared_ptr<const GrValueFileInfo>, std::shared_ptr<const GrValueInkCoverage>>;
    Type fType = eNone;
    Data fData;
};

// Texts of findings held once: equal short texts share one copy.
class GrTextPool {
public:
    // The pool's text equal to `text`, or `text` itself (then kept for the next).
    std::shared_ptr<const GString> Share(const std::shared_ptr<const GString>& text);

private:
    struct Hash {
        size_t operator()(const std::shared_ptr<const GString>& t) const { return GStringHash()(*t); }
    };
    struct Equal {
        bool operator()(const std::shared_ptr<const GString>& a, const std::shared_ptr<const GString>& b) const {
            return a->GetUnicode() == b->GetUnicode();
        }
    };
    std::unordered_set<std::shared_ptr<const GString>, Hash, Equal> fTexts;
};

// A named value, as findings and configurations keep them (in logging order).
struct GrNamedValue {
    GName name;
    GrValue value;
    bool operator==(const GrNamedValue& o) const { return name == o.name && value == o.value; }
};
using GrNamedValues = std::vector<GrNamedValue>;

// The value of a name in a list of named values, or nullptr.
const GrValue* GrFindNamedValue(const GrNamedValues& values, const GName& name);
// Sets (replacing) or appends a named value.
void GrSetNamedValue(GrNamedValues& values, const GName& name, const GrValue& value);
