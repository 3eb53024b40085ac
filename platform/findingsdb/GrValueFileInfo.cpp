/*
 * Collects the general information of a PDF document and carries it to and from a PDF dictionary.
 * The constructor reads the info dictionary, version, encryption and catalog, then walks the page
 * tree to count pages and to gather page-level facts over the wanted range. Comparison and writing
 * go through the field numbers and the text form of each field, while reading back uses key tables
 * of its own. The field enum, the name table and these key tables therefore have to be changed
 * together.
 */
#include "GrValueFileInfo.h"

#include <set>

#include <qpdf/QPDF.hh>

#include "GAArray.h"
#include "GADict.h"
#include "GException.h"
#include "GODocument.h"

namespace {
// Indexed by the Field enum, so the order must match it. A name left out would leave a null
// pointer at the end. The names also serve as dictionary keys in ToGAObject, and FromGAObject
// looks for the same spellings.
const char* const kFieldNames[GrValueFileInfo::kNumFields] = {
    "DIPath",
    "CreationDate",
    "ModDate",
    "Producer",
    "Creator",
    "Author",
    "Title",
    "Subject",
    "Keywords",
    "Trapped",
    "NumPages",
    "Major",
    "Minor",
    "WasRepairedOnOpen",
    "IsLinearized",
    "ContainsThumbnails",
    "LeftToRightReading",
    "ContainsJobTicket",
    "EncryptionType",
    "Permissions",
    "PrinergyTraps",
};
GString Bool(bool b) {
    return GString(b ? "1" : "0");
}
GString Num(int32_t n) {
    return GString(static_cast<long>(n));
}
}  // namespace

const char* GrValueFileInfo::GetFieldName(int32_t field) {
    // An index outside the table gives an empty string, so callers need no range check of their
    // own.
    return field >= 0 && field < kNumFields ? kFieldNames[field] : "";
}

GString GrValueFileInfo::GetFieldText(int32_t field) const {
    switch (field) {
        case eDIPath:
            return fDIPath;
        case eCreationDate:
            return fCreationDate;
        case eModDate:
            return fModDate;
        case eProducer:
            return fProducer;
        case eCreator:
            return fCreator;
        case eAuthor:
            return fAuthor;
        case eTitle:
            return fTitle;
        case eSubject:
            return fSubject;
        case eKeywords:
            return fKeywords;
        case eTrapped:
            return Num(fTrapped);
        case eNumPages:
            return Num(fNumPages);
        case eMajor:
            return Num(fMajor);
        case eMinor:
            return Num(fMinor);
        case eWasRepairedOnOpen:
            return Bool(fWasRepairedOnOpen);
        case eIsLinearized:
            return Bool(fIsLinearized);
        case eContainsThumbnails:
            return Num(fContainsThumbnails);
        case eLeftToRightReading:
            return Bool(fLeftToRightReading);
        case eContainsJobTicket:
            return Bool(fContainsJobTicket);
        case eEncryptionType:
            return Num(fEncryptionType);
        case ePermissions:
            return Num(fPermissions);
        case ePrinergyTraps:
            return Num(fPrinergyTraps);
        default:
            return GString();
    }
}

// Every numbered field is compared by its text, so a new field is covered once GetFieldText knows
// it. The three members without a field number are compared separately.
bool GrValueFileInfo::operator==(const GrValueFileInfo& o) const {
    for (int32_t f = 0; f < kNumFields; ++f)
        if (GetFieldText(f) != o.GetFieldText(f)) return false;
    return fRelativeDIPath == o.fRelativeDIPath && fTrappingInfoState == o.fTrappingInfoState && fBinding == o.fBinding;
}

// Reading from a document ---------------------------------------------------------------

namespace {

// The leaves of the page tree in order; bounded against cycles and absurd depths.
void CollectPages(const GADict& node, std::vector<GADict>& pages, std::set<int>& seen, int depth) {
    // The root has depth 0, so nodes down to depth 64 are visited. The size is tested on entering
    // a node, which lets the list reach 1,000,001 pages at most.
    if (depth > 64 || pages.size() > 1000000) return;
    // A node met a second time is dropped, which ends cycles and counts a page listed twice only
    // once. Direct nodes have no object number to remember, so for them the depth limit applies.
    if (node.IsIndirect() && !seen.insert(node.GetObjNum()).second) return;
    GAArray kids;
    // The Kids array alone decides: a node with one is an inner node, any other counts as a page,
    // whatever its Type says.
    if (node.GetArray("Kids", kids)) {
        for (size_t i = 0; i < kids.GetSize(); ++i) {
            GADict kid;
            if (kids.GetDict(i, kid)) CollectPages(kid, pages, seen, depth + 1);
        }
    } else {
        pages.push_back(node);
    }
}

// Works from the general to the particular: a missing dictionary or a filter other than Standard
// counts as a custom handler before V and R are looked at. V 2 with R 3 gives 3, V 1 with R 2
// gives 2.
int32_t EncryptionTypeOf(const GADoc& doc) {
    if (!doc.IsEncrypted()) return 0;
    GADict encrypt;
    if (!doc.GetTrailer().GetDict("Encrypt", encrypt)) return 1;
    GName filter;
    if (!encrypt.GetName("Filter", filter) || filter != GName("Standard")) return 1;
    long v = 0, r = 0;
    encrypt.GetInteger("V", v);
    encrypt.GetInteger("R", r);
    if (v >= 5) return 5;
    if (v == 4) {
        // V 4 leaves the cipher to the crypt filter, so the method of StdCF has to be looked up.
        // AESV2 gives 5; another method, or a missing link in the chain, gives 4.
        GADict cf, stdCF;
        GName cfm;
        if (encrypt.GetDict("CF", cf) && cf.GetDict("StdCF", stdCF) && stdCF.GetName("CFM", cfm) &&
            cfm == GName("AESV2"))
            return 5;
        return 4;
    }
    return r >= 3 ? 3 : 2;
}

// 0 none of the pages, 1 all of them, 2 some.
int32_t PageShare(size_t hits, size_t total) {
    // Zero has to be caught before the comparison, or no hits among no pages would read as all
    // pages. Later, 3 of 3 gives 1 and 3 of 10 gives 2.
    if (hits == 0 || total == 0) return 0;
    return hits == total ? 1 : 2;
}

bool HasTrapNet(const GADict& page) {
    GAArray annots;
    if (!page.GetArray("Annots", annots)) return false;
    for (size_t i = 0; i < annots.GetSize(); ++i) {
        GADict annot;
        GName subtype;
        if (annots.GetDict(i, annot) && annot.GetName("Subtype", subtype) && subtype == GName("TrapNet")) return true;
    }
    return false;
}

// Runs parallel to the pointers in TextField: the same eight entries in the same order. A change
// to one needs the same change in the other and in the loops that count to 8.
const char* const kTextKeys[] = {"CreationDate", "ModDate", "Producer", "Creator",
                                 "Author",       "Title",   "Subject",  "Keywords"};

// Points into the given object; the index is not checked and must be 0 to 7.
GString* TextField(GrValueFileInfo& fi, int i) {
    GString* fields[] = {&fi.fCreationDate, &fi.fModDate, &fi.fProducer, &fi.fCreator,
                         &fi.fAuthor,       &fi.fTitle,   &fi.fSubject,  &fi.fKeywords};
    return fields[i];
}

}  // namespace

GrValueFileInfo::GrValueFileInfo(const GADoc& doc, const GRange& pageRange) {
    try {
        fDIPath = doc.GetPathName().GetDIPathString();
        GADict info = doc.GetInfo(false);
        if (info.IsValid()) {
            for (int i = 0; i < 8; ++i) info.GetText(kTextKeys[i], *TextField(*this, i));
            GName trapped;
            GString trappedText;
            // The entry is tried as a name first and then as a text, with the same codes for both.
            // Other words give 0.
            if (info.GetName("Trapped", trapped))
                fTrapped = trapped == GName("True") ? 2 : trapped == GName("False") ? 3 : 0;
            else if (info.GetText("Trapped", trappedText))
                fTrapped = trappedText == GString("True") ? 2 : trappedText == GString("False") ? 3 : 0;
        }
        GBuffer version = doc.GetPDFVersion();
        size_t dot = version.Str().find('.');
        // "1.7" gives major 1 and minor 7. Without a dot the defaults 1 and 4 stay.
        if (dot != std::string::npos) {
            fMajor = version.SubBuffer(0, dot).GetInt32();
            fMinor = version.SubBuffer(dot + 1).GetInt32();
        }
        fWasRepairedOnOpen = doc.IsRepairedOnOpen();
        fIsLinearized = doc.GetQPDF().isLinearized();
        fEncryptionType = EncryptionTypeOf(doc);
        GADict encrypt;
        // Stays -1, all bits set, for a document that is not encrypted.
        long p = -1;
        if (doc.IsEncrypted() && doc.GetTrailer().GetDict("Encrypt", encrypt)) encrypt.GetInteger("P", p);
        fPermissions = static_cast<int32_t>(p);

        GADict catalog = doc.GetCatalog();
        GADict prefs;
        GName direction;
        // Without a Direction entry the reading order keeps its default, left to right, and the
        // binding stays 0, unknown. With one, everything but R2L counts as left to right.
        if (catalog.GetDict("ViewerPreferences", prefs) && prefs.GetName("Direction", direction)) {
            fLeftToRightReading = direction != GName("R2L");
            fBinding = fLeftToRightReading ? 1 : 2;
        }
        fContainsJobTicket = catalog.Has("JT");

        GADict root;
        std::vector<GADict> pages;
        std::set<int> seen;
        if (catalog.GetDict("Pages", root)) CollectPages(root, pages, seen, 0);
        // Counts the whole document; the page range narrows only the facts gathered below.
        fNumPages = static_cast<int32_t>(pages.size());
        size_t considered = 0, thumbs = 0, traps = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            if (!pageRange.IsEmpty() && !pageRange.IsInRange(static_cast<int64_t>(i))) continue;
            // The share is taken of the pages in the range: with 3 of 10 pages in range, 3
            // thumbnails mean all pages.
            ++considered;
            if (pages[i].Has("Thumb")) ++thumbs;
            if (HasTrapNet(pages[i])) ++traps;
            // Only ever sets the flag, so a job ticket found in the catalog above is kept.
            if (pages[i].Has("JT")) fContainsJobTicket = true;
        }
        fContainsThumbnails = PageShare(thumbs, considered);
        fTrappingInfoState = PageShare(traps, considered);
    } catch (...) {
        // A failure in any step above ends the construction, so no half-filled object reaches the
        // caller.
        GRethrowAsGException(kGErrBadFormat);
    }
}

GrValueFileInfo::GrValueFileInfo(const GODocument& doc, const GRange& pages) : GrValueFileInfo(doc.GetGADoc(), pages) {}

GAObject GrValueFileInfo::ToGAObject(const GADoc& target) const {
    GADict d(target);
    for (int32_t f = 0; f < kNumFields; ++f) {
        const char* key = kFieldNames[f];
        switch (f) {
            case eDIPath:
            case eCreationDate:
            case eModDate:
            case eProducer:
            case eCreator:
            case eAuthor:
            case eTitle:
            case eSubject:
            case eKeywords:
                d.PutText(key, GetFieldText(f));
                break;
            case eWasRepairedOnOpen:
            case eIsLinearized:
            case eLeftToRightReading:
            case eContainsJobTicket:
                d.PutBoolean(key, GetFieldText(f) == GString("1"));
                break;
            // Whatever is not named above is written as an integer, its decimal text being parsed
            // back. A new text or boolean field needs a case of its own, or it would land here.
            default:
                d.PutInteger(key, GetFieldText(f).GetInt32());
                break;
        }
    }
    // Left out when empty, unlike the numbered texts, which are put in regardless.
    if (!fRelativeDIPath.IsEmpty()) d.PutText("RelativeDIPath", fRelativeDIPath);
    d.PutInteger("TrappingInfo", fTrappingInfoState);
    d.PutInteger("Binding", fBinding);
    return d;
}

GrValueFileInfo GrValueFileInfo::FromGAObject(const GAObject& object) {
    if (!object.IsDict()) throw GException(kGErrBadFormat, GString("File information is not a dictionary"));
    GADict d(object);
    GrValueFileInfo fi;
    d.GetText("DIPath", fi.fDIPath);
    d.GetText("RelativeDIPath", fi.fRelativeDIPath);
    for (int i = 0; i < 8; ++i) d.GetText(kTextKeys[i], *TextField(fi, i));
    long n;
    // Pairs with numberKeys by position; both arrays and the count of 10 in the loop have to
    // change together.
    int32_t* numbers[] = {&fi.fTrapped,     &fi.fNumPages,           &fi.fMajor,
                          &fi.fMinor,       &fi.fContainsThumbnails, &fi.fEncryptionType,
                          &fi.fPermissions, &fi.fPrinergyTraps,      &fi.fTrappingInfoState,
                          &fi.fBinding};
    const char* numberKeys[] = {"Trapped",        "NumPages",    "Major",         "Minor",        "ContainsThumbnails",
                                "EncryptionType", "Permissions", "PrinergyTraps", "TrappingInfo", "Binding"};
    // A number that cannot be read keeps its default, such as version 1.4 or permissions -1.
    for (int i = 0; i < 10; ++i)
        if (d.GetInteger(numberKeys[i], n)) *numbers[i] = static_cast<int32_t>(n);
    d.GetBoolean("WasRepairedOnOpen", fi.fWasRepairedOnOpen);
    d.GetBoolean("IsLinearized", fi.fIsLinearized);
    d.GetBoolean("LeftToRightReading", fi.fLeftToRightReading);
    d.GetBoolean("ContainsJobTicket", fi.fContainsJobTicket);
    return fi;
}
