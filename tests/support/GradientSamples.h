#pragma once
#include <string>

// The samples of 32 x 32 test images, 8 bits a component: an RGB gradient (red across, green
// down, blue at half) and a grey gradient along the diagonal.
struct GradientSamples {
    std::string rgb, gray;
    GradientSamples() {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                rgb += char(x * 8);
                rgb += char(y * 8);
                rgb += char(128);
                gray += char((x + y) * 4);
            }
    }
};
