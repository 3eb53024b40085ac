#pragma once
#include <cstdint>
#include <string>

// Resamples 8-bit interleaved samples (any number of components) to another size.
class GImageResampler {
public:
    enum ResampleMethod : long {
        kNearest = 0,   // the nearest sample (subsampling)
        kAverage = 1,   // the average of the covered samples (box filter)
        kBicubic = 2,   // Catmull-Rom cubic
        kBilinear = 3,  // linear between neighbours
        kAdaptive = 4,  // average when reducing, bicubic when enlarging
    };
    // Raises GException (kGErrBadArgument) for sizes of 0 or below, a sample buffer of the
    // wrong size or an unknown method.
    static std::string Resample(const std::string& samples, long width, long height, int components, long newWidth,
                                long newHeight, long method);
    static bool IsKnownMethod(long method) { return method >= kNearest && method <= kAdaptive; }
};
