#pragma once
#include <map>
#include <vector>

#include <qpdf/QPDFObjGen.hh>

#include "GJPXBoxes.h"
#include "GOVStandardCheck.h"

class GOImageInterface;

// What the PDF/X and PDF/A standards ask of images: no interpolation, and JPEG 2000 data
// that every conforming reader can take.

// Reports each selected image (image XObjects and inline images, and the soft-mask image of
// an image) whose /Interpolate is not the value given (missing: false). The standards ask
// for false. Logs "Image" ("image" or "soft mask").
class GOVCheckImageInterpolate : public GOVStandardContentCheck {
public:
    explicit GOVCheckImageInterpolate(bool interpolate = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckImageInterpolate)
    using GOVStandardCheck::Visit;
    void Visit(GOImageInterface& image) override;

private:
    bool fInterpolate;
};

// Reports each selected image whose JPEG 2000 data (JPXDecode) break the rules of the
// standards: data that cannot be read, colour channels other than 1, 3 or 4, bit depths
// outside 1 to 38 or differing between channels, and, for an image without /ColorSpace
// (whose colour then comes from the data), more than one colour specification without
// exactly one marked as the approximation to use, a specification method other than 1, 2
// or 3, or the enumerated space CIEJab; also /SMaskInData asking for an opacity channel the
// data do not have. Data under further filters are not examined (one finding says so,
// without judging the document). Logs "Problem". Each image's data are read once per run.
class GOVCheckPDFXJPXImage : public GOVStandardContentCheck {
public:
    GOVCheckPDFXJPXImage();
    GOV_DECLARE_CLONE(GOVCheckPDFXJPXImage)
    using GOVStandardCheck::Visit;
    void StartProcessing() override { fInfos.clear(); }
    void LogConfiguration() override;
    void Visit(GOImageInterface& image) override;

    // A problem found: the message id's offset (1 malformed ... 8 SMaskInData) and its text.
    struct Problem {
        int message;
        std::string text;
    };
    // The problems of JPEG 2000 data for an image dictionary (hasColorSpace: it has
    // /ColorSpace; smaskInData: its /SMaskInData).
    static std::vector<Problem> Judge(const GJPXInfo& info, bool hasColorSpace, long smaskInData);

private:
    std::map<QPDFObjGen, GJPXInfo> fInfos;
};
