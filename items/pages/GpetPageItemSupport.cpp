#include "GpetPageItemSupport.h"

#include <sstream>
#include <string>

#include "GOVisitorSettings.h"
#include "GpetProfileItem.h"
#include "GpetProfileUtilities.h"

void GpetPageParameterReader::Bool(long key)
{
    fDict.GetBoolean(GAKey(key), fBool);
    fItem.SetParameter(key, GValue(fBool));
}

void GpetPageParameterReader::Long(long key)
{
    fDict.GetInteger(GAKey(key), fLong);
    fItem.SetParameter(key, GValue(fLong));
}

void GpetPageParameterReader::Double(long key)
{
    fDict.GetReal(GAKey(key), fDouble);
    fItem.SetParameter(key, GValue(fDouble));
}

void GpetPagePutParameters(const GpetProfileItem& item, GOPDFDict& dict, std::initializer_list<long> keys)
{
    for (long key : keys) {
        const GValue* value = item.GetParameter(key);
        if (!value) continue;
        switch (value->GetType()) {
        case GValue::kBool: dict.PutBoolean(GAKey(key), value->GetBool()); break;
        case GValue::kLong: dict.PutInteger(GAKey(key), long(value->GetLong())); break;
        case GValue::kDouble: dict.PutReal(GAKey(key), value->GetDouble()); break;
        default: break;
        }
    }
}

long GpetPageBoxTypeOfKind(long kind)
{
    long type = 1;
    ConvertRegionRelation(kind, type);
    return type;
}

GLngString GpetNumberLine(long value)
{
    GLngString line(0);
    line.AddParam(GString(std::to_string(value)));
    return line;
}

GLngString GpetMeasurementLine(double value)
{
    // A length in points, written as the summary writes measurements.
    std::ostringstream text;
    text << value << " pt";
    GLngString line(0);
    line.AddParam(GString(text.str()));
    return line;
}
