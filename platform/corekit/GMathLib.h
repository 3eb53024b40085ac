#pragma once
#include <algorithm>
#include <cmath>

class GMathLib {
public:
    // Equality within a tolerance. mode 0: absolute difference; mode 1: relative to the larger magnitude.
    static bool AreEqual(double a, double b, double tolerance = 1e-6, int mode = 0) {
        double diff = std::fabs(a - b);
        if (mode == 1) return diff <= tolerance * std::max(std::fabs(a), std::fabs(b));
        return diff <= tolerance;
    }
    static double degrees(double radians) { return radians * 180.0 / M_PI; }
    static double radians(double degrees) { return degrees * M_PI / 180.0; }
    static double our_fmax(double a, double b) { return a > b ? a : b; }
    static double our_fmin(double a, double b) { return a < b ? a : b; }
    static bool IsFinite(double v) { return std::isfinite(v); }
};
