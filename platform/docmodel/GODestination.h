#pragma once
#include "GAArray.h"
#include "GADict.h"
#include "GGeometry.h"

// Destinations inside a document: [page /XYZ left top null].
class GODestination {
public:
    // The destination to the page of the index at the point; raises kGOErrPageIndex.
    static GAArray MakeXYZ(const GADoc& doc, long pageIndex, const GPoint& point);
    // The page index that /Dest or a GoTo action of the dictionary points to, or -1.
    static long GetPageIndex(const GADict& dict);
};
