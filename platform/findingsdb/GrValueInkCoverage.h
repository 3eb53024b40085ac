#pragma once
#include <vector>

#include "GString.h"

// Ink coverage of a page or document: the covered area of each ink and the total area
// that was measured. Areas are in square points.
class GrValueInkCoverage {
public:
    struct Ink {
        GString name;
        double area = 0;
        bool operator==(const Ink& o) const { return name == o.name && area == o.area; }
    };

    GrValueInkCoverage() = default;
    explicit GrValueInkCoverage(double totalArea) : fArea(totalArea) {}

    double GetArea() const { return fArea; }
    void SetArea(double area) { fArea = area; }
    const std::vector<Ink>& GetInks() const { return fInks; }
    void AddInk(const GString& name, double area) { fInks.push_back(Ink{name, area}); }

    // An area with its unit: "12.35 sq mm". unit is "pt", "mm", "cm" or "in" (others give
    // "pt"); the area is converted from square points and written with two decimals.
    static GString FormatAreaWithUnit(double areaSquarePoints, const GString& unit = GString("mm"));

    bool operator==(const GrValueInkCoverage& o) const { return fArea == o.fArea && fInks == o.fInks; }
    bool operator!=(const GrValueInkCoverage& o) const { return !(*this == o); }

private:
    double fArea = 0;
    std::vector<Ink> fInks;
};
