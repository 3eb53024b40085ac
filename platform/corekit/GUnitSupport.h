#pragma once
#include <cstdint>

#include "GBuffer.h"
#include "GString.h"

// Length units by code: 0 point, 1 pica, 2 inch, 3 centimetre, 4 millimetre.
// The factor of a unit converts a value in that unit to points.
class GUnitSupport {
public:
    enum Unit : int32_t { kPoint = 0, kPica = 1, kInch = 2, kCentimeter = 3, kMillimeter = 4 };
    static constexpr int32_t kNumUnits = 5;

    // "pt", "pc", "in", "cm", "mm"; empty for an unknown code.
    static GBuffer GetSymbolForUnitCode(int32_t code);
    // Code of a symbol (case-insensitive; also "point"/"points", "inch"/"inches", "\"" for inch); -1 when unknown.
    static int32_t GetUnitCodeForSymbol(const GBuffer& symbol);
    // Points per unit; 0 for an unknown code.
    static double GetFactorForUnitCode(int32_t code);
    static double ToPoints(double value, int32_t code) { return value * GetFactorForUnitCode(code); }
    static double FromPoints(double points, int32_t code);

    static void SetDefaultUnitCode(int32_t code);
    static int32_t GetDefaultUnitCode();
    // A value in the given unit, as text with up to `decimals` decimals and no trailing zeros.
    static GString FormatValueWithoutUnit(double valueInPoints, int32_t code, int decimals = 3);
    static GString FormatValueWithUnit(double valueInPoints, int32_t code, int decimals = 3);
};
