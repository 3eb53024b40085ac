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

// The precision that comparisons of measured values use (GMathLib::AreEqual's tolerance and
// mode) while a setter lives: a setter installs its precision for the current thread and
// gives the one before back when it goes. Without a setter the precision is 1e-6, mode 0
// (an absolute difference).
class GLocalPrecisionSetter {
public:
    GLocalPrecisionSetter(double precision, int precisionType) : fPrevious(Current()) {
        Current() = State{precision, precisionType};
    }
    ~GLocalPrecisionSetter() { Current() = fPrevious; }
    GLocalPrecisionSetter(const GLocalPrecisionSetter&) = delete;
    GLocalPrecisionSetter& operator=(const GLocalPrecisionSetter&) = delete;

    static double GetPrecision() { return Current().precision; }
    static int GetPrecisionType() { return Current().type; }

private:
    struct State {
        double precision = 1e-6;
        int type = 0;
    };
    static State& Current() {
        static thread_local State state;
        return state;
    }
    State fPrevious;
};
