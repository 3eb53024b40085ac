#include "GrValueFileInfo.h"

namespace {
const char* const kFieldNames[GrValueFileInfo::kNumFields] = {
    "DIPath", "CreationDate", "ModDate", "Producer", "Creator", "Author", "Title", "Subject", "Keywords",
    "Trapped", "NumPages", "Major", "Minor", "WasRepairedOnOpen", "IsLinearized", "ContainsThumbnails",
    "LeftToRightReading", "ContainsJobTicket", "EncryptionType", "Permissions", "PrinergyTraps",
};
GString Bool(bool b) { return GString(b ? "1" : "0"); }
GString Num(int32_t n) { return GString(static_cast<long>(n)); }
} // namespace

const char* GrValueFileInfo::GetFieldName(int32_t field)
{
    return field >= 0 && field < kNumFields ? kFieldNames[field] : "";
}

GString GrValueFileInfo::GetFieldText(int32_t field) const
{
    switch (field) {
    case eDIPath: return fDIPath;
    case eCreationDate: return fCreationDate;
    case eModDate: return fModDate;
    case eProducer: return fProducer;
    case eCreator: return fCreator;
    case eAuthor: return fAuthor;
    case eTitle: return fTitle;
    case eSubject: return fSubject;
    case eKeywords: return fKeywords;
    case eTrapped: return Num(fTrapped);
    case eNumPages: return Num(fNumPages);
    case eMajor: return Num(fMajor);
    case eMinor: return Num(fMinor);
    case eWasRepairedOnOpen: return Bool(fWasRepairedOnOpen);
    case eIsLinearized: return Bool(fIsLinearized);
    case eContainsThumbnails: return Num(fContainsThumbnails);
    case eLeftToRightReading: return Bool(fLeftToRightReading);
    case eContainsJobTicket: return Bool(fContainsJobTicket);
    case eEncryptionType: return Num(fEncryptionType);
    case ePermissions: return Num(fPermissions);
    case ePrinergyTraps: return Num(fPrinergyTraps);
    default: return GString();
    }
}

bool GrValueFileInfo::operator==(const GrValueFileInfo& o) const
{
    for (int32_t f = 0; f < kNumFields; ++f)
        if (GetFieldText(f) != o.GetFieldText(f)) return false;
    return fRelativeDIPath == o.fRelativeDIPath && fTrappingInfoState == o.fTrappingInfoState && fBinding == o.fBinding;
}
