#pragma once
#include <string>

#include "GBuffer.h"

// A CMYK tint (components on the scale 0..1), optionally bound to a colorant: the bytes of
// the PDF name of a spot colour. A tint has a name as soon as one was set, also an empty one.
class XASnapColor {
public:
    XASnapColor() = default;
    XASnapColor(double cyan, double magenta, double yellow, double black);

    double GetCyan() const { return fCMYK[0]; }
    double GetMagenta() const { return fCMYK[1]; }
    double GetYellow() const { return fCMYK[2]; }
    double GetBlack() const { return fCMYK[3]; }
    double GetComponent(int i) const { return fCMYK[i]; }
    void SetCMYK(double cyan, double magenta, double yellow, double black);
    // The components multiplied by 100.
    void GetCMYKFor100Base(double& cyan, double& magenta, double& yellow, double& black) const;

    bool HasColorantName() const { return fHasName; }
    const GBuffer& GetColorantName() const { return fName; }
    void SetColorantName(const GBuffer& name);
    std::string GetColorantString() const { return std::string(fName.GetData(), fName.GetSize()); }

private:
    double fCMYK[4] = {0, 0, 0, 0};
    bool fHasName = false;
    GBuffer fName;
};
