#pragma once
#include <cstdint>
#include <functional>
#include <set>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GString.h"

class GOImageXObject;

// The base of the changes that rewrite the stream of image XObjects: each stream once (an
// image placed several times is changed at its first selected placement), inline images
// passed over. A subclass rewrites one image in ChangeImage; its failures are logged under
// the failure message given to the constructor with "Reason", whether or not logging is on.
class GOVImageStreamChange : public GOVFailureLoggingFix<GOVDefaultChange> {
public:
    void StartProcessing() override;
    void Visit(GOContentObject& object) override;

protected:
    GOVImageStreamChange(long id, long titleStringID, int32_t failureStringID);

    // Changes an image whose stream this run has not met before.
    virtual void ChangeImage(GOImageXObject& image, QPDFObjectHandle stream) = 0;
    // Logs that the image could not be changed, and why.
    void Fail(const GString& reason);
    // Runs rewrite; an exception it throws is logged as a failure. True when rewrite
    // returned true (it logs its own failures before it returns false).
    bool TryRewrite(const std::function<bool()>& rewrite);

private:
    int32_t fFailureStringID;
    std::set<QPDFObjGen> fDone;
};
