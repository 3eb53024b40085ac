#include "GOAnnotation.h"

#include "GAArray.h"
#include "GODestination.h"
#include "GODocErrors.h"

GOAnnotation::GOAnnotation(const GADoc& doc, const GName& subtype, const GRect& rect)
    : fDict(doc, GAPersistentObject::kIndirect)
{
    fDict.PutName("Type", GName("Annot"));
    fDict.PutName("Subtype", subtype);
    SetRect(rect);
}

GName GOAnnotation::GetSubType() const
{
    return fDict.GetNameValue("Subtype");
}

GRect GOAnnotation::GetRect() const
{
    const std::vector<double> v = fDict.GetRealsValue("Rect");
    return v.size() == 4 ? GRect(v[0], v[1], v[2], v[3]) : GRect();
}

void GOAnnotation::SetRect(const GRect& rect)
{
    fDict.Put("Rect", GAArray::FromReals(fDict.GetDoc(), {rect.left, rect.bottom, rect.right, rect.top}));
}

long GOAnnotation::GetFlags() const
{
    return fDict.GetIntegerValue("F");
}

void GOAnnotation::SetFlags(long flags)
{
    fDict.PutInteger("F", flags);
}

GString GOAnnotation::GetContents() const
{
    return fDict.GetTextValue("Contents");
}

void GOAnnotation::SetContents(const GString& text)
{
    fDict.PutText("Contents", text);
}

GName GOAnnotation::GetIconName() const
{
    return fDict.GetNameValue("Name");
}

void GOAnnotation::SetIconName(const GName& name)
{
    fDict.PutName("Name", name);
}

bool GOAnnotation::GetOpen() const
{
    return fDict.GetBooleanValue("Open");
}

void GOAnnotation::SetOpen(bool open)
{
    fDict.PutBoolean("Open", open);
}

std::vector<double> GOAnnotation::GetColor() const
{
    return fDict.GetRealsValue("C");
}

void GOAnnotation::SetColor(const std::vector<double>& components)
{
    if (components.size() != 0 && components.size() != 1 && components.size() != 3 && components.size() != 4)
        throw GException(kGOErrBadAnnotation, {GString("a colour has 0, 1, 3 or 4 components")});
    fDict.Put("C", GAArray::FromReals(fDict.GetDoc(), components));
}

GADict GOAnnotation::GetAction() const
{
    return fDict.GetDictValue("A");
}

void GOAnnotation::SetAction(const GADict& action)
{
    fDict.Put("A", action);
}

GADict GOAnnotation::GetAppearanceDict() const
{
    return fDict.GetDictValue("AP");
}

GAStream GOAnnotation::GetAppearance(const char* kind) const
{
    GADict ap = GetAppearanceDict();
    if (!ap.IsValid()) return GAStream();
    GAObject entry = ap.Get(kind);
    if (entry.IsStream()) return GAStream(entry);
    if (entry.IsDict()) {
        GName state;
        if (fDict.GetName("AS", state)) {
            GAObject s = GADict(entry).Get(state);
            if (s.IsStream()) return GAStream(s);
        }
    }
    return GAStream();
}

void GOAnnotation::SetAppearance(const GAStream& stream, const char* kind)
{
    GADict ap = GetAppearanceDict();
    if (!ap.IsValid()) {
        fDict.Put("AP", GADict(fDict.GetDoc()));
        ap = GetAppearanceDict();
    }
    ap.Put(kind, stream);
}

void GOAnnotLink::SetInternalLink(long pageIndex, const GPoint& point)
{
    GAArray dest = GODestination::MakeXYZ(fDict.GetDoc(), pageIndex, point);
    fDict.Remove("A");
    fDict.Put("Dest", dest);
}

long GOAnnotLink::GetTargetPageIndex() const
{
    return GODestination::GetPageIndex(fDict);
}

void GOAnnotLink::SetURI(const GBuffer& uri)
{
    GADict action(fDict.GetDoc());
    action.PutName("S", GName("URI"));
    action.PutStringBytes("URI", uri);
    fDict.Remove("Dest");
    SetAction(action);
}
