#pragma once
#include "GpetPDFStandardsItems.h"

// The colour and image fix kinds that the PDF/X and PDF/A items hold: image recompression
// (kind 0), 1-bit image recompression (1), transfer curves (6), colour conversion (8) and
// transparency removal (9). Each is made for one standard version and knows whether its
// holder is the PDF/X item; the holder asks it for its fix visitors and its summary lines.

// Kind 0: recompresses colour and greyscale images with JPEG (five quality levels) or Flate.
class GpetFixImageCompression : public GpetStandardFix<GpetFixImageCompression, 0> {
public:
    static constexpr long kMethod = 30011;   // 0 JPEG, 1 Flate, anything else: no filter
    static constexpr long kQuality = 30012;  // JPEG quality level 0 to 4

    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;

    // The JPEG quality (5 to 100) of a quality level; 100 for a level outside 0 to 4.
    static long JPEGQuality(long level);
};

// Kind 1: recompresses 1-bit images with Flate or CCITT.
class GpetFix1BitImageCompression : public GpetStandardFix<GpetFix1BitImageCompression, 1> {
public:
    static constexpr long kMethod = 30013;  // 0 Flate, anything else CCITT

    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
};

// Kind 6: applies the transfer curves to the colours and removes them, or only removes them.
class GpetFixTransferCurves : public GpetStandardFix<GpetFixTransferCurves, 6> {
public:
    static constexpr long kMode = 30031;  // 0 remove, 1 apply then remove, anything else neither

    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
};

// Kind 8: converts RGB, calibrated, Lab and ICC-based colour to CMYK (each group by its own
// flag) and the alternate spaces of spot colours to CMYK.
class GpetFixConvertColor : public GpetStandardFix<GpetFixConvertColor, 8> {
public:
    static constexpr long kRGB = 30026;         // DeviceRGB
    static constexpr long kCalibrated = 30027;  // CalRGB and CalGray
    static constexpr long kLab = 30028;
    static constexpr long kICC = 30029;              // ICC-based colour
    static constexpr long kAlternateToCMYK = 30030;  // alternate spaces of spot colours

    GPET_DECLARE_STANDARD_FIX;
    const GpetParameterTable& Parameters() const override;
};

// Kind 9: makes every transparent object opaque.
class GpetFixRemoveTransparency : public GpetStandardFix<GpetFixRemoveTransparency, 9> {
public:
    GPET_DECLARE_STANDARD_FIX;
};

// Registers the colour and image fix kinds with the item manager.
void GpetRegisterColourStandardFixes();
