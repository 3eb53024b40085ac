/*
 * Builds explicit XYZ destinations and resolves the target of a dictionary's /Dest or GoTo action
 * to a page index. Both directions use qpdf's flattened page list, so indexes are zero-based and
 * follow page order.
 */
#include "GODestination.h"

#include <qpdf/QPDF.hh>

#include "GADocioErrors.h"
#include "GODocErrors.h"

GAArray GODestination::MakeXYZ(const GADoc& doc, long pageIndex, const GPoint& point) {
    const std::vector<QPDFObjectHandle> pages = GADocioGuard([&] { return doc.GetQPDF().getAllPages(); });
    if (pageIndex < 0 || static_cast<size_t>(pageIndex) >= pages.size())
        throw GException(kGOErrPageIndex, {GString(pageIndex), GString(static_cast<long>(pages.size()))});
    GAArray dest(doc);
    dest.Append(GAObject(doc, pages[static_cast<size_t>(pageIndex)]));
    dest.AppendName(GName("XYZ"));
    dest.AppendReal(point.x);
    dest.AppendReal(point.y);
    // A null zoom tells the viewer to keep its current magnification.
    dest.Append(GAObject::Null());
    return dest;
}

long GODestination::GetPageIndex(const GADict& dict) {
    GAObject dest = dict.Get("Dest");
    GADict action;
    GName s;
    // /Dest wins; the action counts only when /Dest is absent.
    if (dest.IsNull() && dict.GetDict("A", action) && action.GetName("S", s) && s == "GoTo") dest = action.Get("D");
    // Named destinations, being names or strings, end here with -1.
    if (!dest.IsArray() || GAArray(dest).GetSize() == 0) return -1;
    GAObject target = GAArray(dest).Get(0);
    if (!target.IsDict()) return -1;
    const std::vector<QPDFObjectHandle> pages = GADocioGuard([&] { return dict.GetDoc().GetQPDF().getAllPages(); });
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].getObjGen() == target.GetHandle().getObjGen()) return static_cast<long>(i);
    return -1;
}
