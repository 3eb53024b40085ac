#pragma once
#include "GString.h"
#include "XAOpiInfo.h"

class GODocument;

// Callbacks through which a host takes part in the handling of OPI information. A host
// installs one with GFunctor<GOCallbackCheckOPI>::SetFunctor (or the change callback's
// functor); the slot owns it. Without an installed callback the OPI callback visitors do
// nothing.

// Judges the OPI information of one object, for example whether the file it refers to is
// at hand.
class GOCallbackCheckOPI {
public:
    virtual ~GOCallbackCheckOPI() = default;
    // True when the information has a problem worth reporting; problem may receive a short
    // description of it for the finding.
    virtual bool CheckOPI(const GODocument& document, const XAOpiInfo& info, GString& problem) = 0;
};

// The OPI check the engine installs for its runs (GFunctor<GOFileCheckOPI>), which the OPI
// check visitor uses when no host installed a GOCallbackCheckOPI of its own: it reports
// OPI information whose high-resolution file is not found. A version that names no file,
// or a file that is neither at the path it names (an absolute path) nor in the document's
// folder below that path (a relative one), is a problem; only whether a regular file is
// there is asked, the file is never opened.
class GOFileCheckOPI : public GOCallbackCheckOPI {
public:
    bool CheckOPI(const GODocument& document, const XAOpiInfo& info, GString& problem) override;
};

// Changes the OPI information of one object, for example to point at files that moved.
class GOCallbackChangeOPI {
public:
    enum Result : long {
        kUnchanged = 0,  // the information stays as it is
        kChanged = 1,    // what the callback changed in info is written back
        kRemove = 2,     // the object's OPI information is removed
    };
    virtual ~GOCallbackChangeOPI() = default;
    virtual Result ChangeOPI(const GODocument& document, XAOpiInfo& info) = 0;
};
