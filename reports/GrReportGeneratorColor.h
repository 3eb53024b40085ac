#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "GString.h"
#include "GrValue.h"

class GrReportItem;

// The colour-information part of report writers: collects the page ranges of colour
// spaces from the inventory items (category 17) and walks a colour-information item
// (category 5) into rows, which each writer turns into its own output.
//
// A colour space is written as: SetColorSpaceName, BeginColorSpace, SetPageRange, the
// rows of its family (AddRow, AddSwatchRow, AddLabelRow, labels through GetRowLabel),
// EndColorSpace; after the colour spaces of one object, EndObject.
class GrReportGeneratorColor {
public:
    GrReportGeneratorColor() = default;
    virtual ~GrReportGeneratorColor() = default;

    void CollectColorSpacePageRanges(const std::vector<GrReportItem*>& items);
    void WriteColorInfo(const GrReportItem& item);
    void WriteColorSpace(const GrValueColorSpace& space, const GrReportItem& item, int32_t objectIndex);
    // The page text collected for a colour space (equal spaces share it); false when none.
    bool GetColorSpacePageRange(const GrValueColorSpace& space, GString& text) const;

    // "[a, b, c]" with the given number of decimals.
    static GString FormatNumberList(const std::vector<double>& numbers, int32_t decimals);

protected:
    virtual void EndObject(const GrReportItem& /*item*/) {}
    virtual void BeginColorSpace(const GrReportItem& /*item*/, int32_t /*objectIndex*/) {}
    virtual void EndColorSpace(const GrReportItem& /*item*/) {}
    virtual void SetColorSpaceName(const GString& /*name*/) {}
    virtual void SetPageRange(const GString& /*text*/) {}
    virtual void AddLabelRow(const GString& /*label*/) {}
    virtual void AddRow(const GString& /*label*/, const GString& /*value*/) {}
    virtual void AddSwatchRow(const GString& label, const GString& value, const GrValueColorSpace& /*space*/) {
        AddRow(label, value);
    }
    virtual GString GetRowLabel(int32_t rowIndex, const GString& label) { return rowIndex == 0 ? label : GString(); }

private:
    void WriteDeviceNRows(const GrValueColorSpace& space);
    std::vector<std::pair<GrValueColorSpace, GString>> fPageRanges;
};
