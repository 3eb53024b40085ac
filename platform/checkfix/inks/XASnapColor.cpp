/*
 * Plain storage for four CMYK components and an optional name; components are kept as given,
 * without clamping or rounding.
 */
#include "XASnapColor.h"

XASnapColor::XASnapColor(double cyan, double magenta, double yellow, double black) {
    SetCMYK(cyan, magenta, yellow, black);
}

void XASnapColor::SetCMYK(double cyan, double magenta, double yellow, double black) {
    fCMYK[0] = cyan;
    fCMYK[1] = magenta;
    fCMYK[2] = yellow;
    fCMYK[3] = black;
}

// A stored 0.25 comes out as 25, while the members keep their 0..1 scale.
void XASnapColor::GetCMYKFor100Base(double& cyan, double& magenta, double& yellow, double& black) const {
    cyan = fCMYK[0] * 100;
    magenta = fCMYK[1] * 100;
    yellow = fCMYK[2] * 100;
    black = fCMYK[3] * 100;
}

void XASnapColor::SetColorantName(const GBuffer& name) {
    fName = name;
    fHasName = true;
}
