#pragma once
#include <optional>
#include <set>

#include <qpdf/QPDFObjGen.hh>

// The font objects a run has met so far. The object met last is told without a look-up:
// texts in one font mostly follow each other.
class GOVFontsMet {
public:
    // Whether the object is met for the first time (it is noted as met).
    bool First(QPDFObjGen object) {
        if (fLast && *fLast == object) return false;
        fLast = object;
        return fMet.insert(object).second;
    }
    void Clear() {
        fMet.clear();
        fLast.reset();
    }

private:
    std::set<QPDFObjGen> fMet;
    std::optional<QPDFObjGen> fLast;
};
