#pragma once

// Settings of JPEG (DCT) compression shared by the image layers.
class GDCTEnums {
public:
    // How colour components are transformed before compression: -1 chooses by the
    // number of components (YCbCr for three, YCCK for four), 0 none, 1 always.
    enum ColorTransform { kColorTransformDefault = -1, kColorTransformNone = 0, kColorTransformYCC = 1 };
};
