#pragma once
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "GODocChange.h"
#include "GOVLoggers.h"
#include "GOVisitorBase.h"
#include "GrValue.h"

// The end of a whole-document fix that edits objects of the file directly: when anything
// changed, the document is marked changed, the change is logged once, and each changed
// object gets a finding naming it (value "Object").
inline void GOVLogChangedObjects(GOVisitorBase& visitor, QPDF& pdf, const std::vector<std::string>& changed) {
    if (changed.empty()) return;
    GOMarkChanged(&pdf);
    GOVChangeLogger::GetInstance()->LogChange(visitor, GRect(), GRect());
    for (const std::string& where : changed) {
        GrNamedValues values;
        GrSetNamedValue(values, "Object", GrValue(GString(where)));
        visitor.LogCurrentObject(values);
    }
}
