#pragma once
#include <set>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GODocChange.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVisitorBase.h"
#include "GrValue.h"
#include "XAOpiInfo.h"

class GODocument;
class GOContentObject;

// A visitor of the family Base that handles the OPI information of each image or form
// XObject once per run, at its first selected use (an XObject drawn several times carries
// one OPI dictionary). The visitors of external content derive from it.
template <class Base>
class GOVOPIOnce : public Base {
public:
    using Base::Base;
    void StartProcessing() override { fSeen.clear(); }

protected:
    // The OPI information of the object's XObject stream, when the object is an image or
    // form XObject with an /OPI dictionary that this run has not met before.
    bool ReadOnce(GOContentObject& object, QPDFObjectHandle& stream, XAOpiInfo& info) {
        stream = XAOpiInfo::XObjectStreamOf(object);
        if (!stream.isStream() || !XAOpiInfo::Read(stream, info)) return false;
        return fSeen.insert(stream.getObjGen()).second;
    }

    // Writes the changed information back into the XObject stream, records the change and
    // gives the finding's "OPIType" and "OldFileName" of the information as it was; false
    // (nothing written) when the stream cannot take it.
    bool WriteBack(QPDFObjectHandle& stream, const XAOpiInfo& info, const XAOpiInfo& before, GrNamedValues& values) {
        if (!info.WriteTo(stream)) return false;
        GOMarkChanged(stream);
        GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
        GrSetNamedValue(values, "OPIType", GrValue(before.GetReportType()));
        GrSetNamedValue(values, "OldFileName", GrValue(before.GetFileName()));
        return true;
    }

    // The document of the run (null outside a run).
    const GODocument* RunDocument() const {
        GOVRunScope* scope = this->GetRunScope();
        return scope ? scope->GetDocument() : nullptr;
    }

private:
    std::set<QPDFObjGen> fSeen;
};
