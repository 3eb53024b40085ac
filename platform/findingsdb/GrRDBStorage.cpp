/*
 * Turns a findings database into one flat run of bytes and back. Writer appends little-endian
 * numbers, length-prefixed text and type-tagged values to a buffer, and Reader takes them off in
 * the same order, checking the bytes left before each step. No field names or offsets are stored,
 * so a change in what Writer puts out needs the same change in Reader, behind a version test if
 * older bytes are still to be read. Document slices and configurations come before the
 * occurrences, which refer to them by id and by index. Whatever Reader finds wrong is raised as a
 * GException through Bad.
 */
#include "GrRDBStorage.h"

#include <cstring>
#include <unordered_map>

#include "GException.h"
#include "GrColorSpaceDescription.h"
#include "GrReportDatabase.h"
#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"

namespace {

// Eight characters without a closing zero, so the size of the array is exactly what is written and
// compared.
const char kMagic[8] = {'T', 'V', 'X', 'F', 'D', 'B', '\r', '\n'};
// Bounds the recursion in Reader, where the data decides the nesting. Depth starts at 0 and 16
// still passes, so 17 levels can be read and the next one is refused.
const int kMaxDepth = 16;

// Appends to fOut without padding or alignment, so the size of a record is the plain sum of its
// fields. Reader's minimum sizes in Count are worked out from that.
class Writer {
public:
    void Bytes(const void* p, size_t n) { fOut.Append(static_cast<const char*>(p), n); }
    void U8(uint8_t v) { fOut.Append(static_cast<char>(v)); }
    // Lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The cast keeps the bit pattern, so -1 is stored as four FF bytes and Reader::I32 turns it
    // back into -1.
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void I64(int64_t v) {
        uint64_t u = static_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
    }
    // Stores the bits of the double, so the value comes back exactly, without rounding through
    // text. memcpy is the permitted way to look at them as an integer.
    void F64(double v) {
        int64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        I64(bits);
    }
    // Length first, then the bytes: "abc" takes 4 + 3 = 7 bytes, and an empty string is just four
    // zero bytes. The length has 32 bits, so longer data does not fit the format.
    void Blob(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    void Text(const GString& s) { Blob(s.GetUTF8()); }
    void Name(const GName& n) { Blob(n.Str()); }
    void Rect(const GRect& r) {
        F64(r.left);
        F64(r.bottom);
        F64(r.right);
        F64(r.top);
    }
    // Reader::ColorSpace takes the fields in exactly this order. The part up to range is what
    // version 2 holds; altCMYK and all after it belong to version 3.
    void ColorSpace(const GrValueColorSpace& cs) {
        Name(cs.family);
        I32(cs.numComponents);
        Text(cs.name);
        Name(cs.alternateFamily);
        U32(static_cast<uint32_t>(cs.colorants.size()));
        for (const auto& c : cs.colorants) Text(c);
        I32(cs.familyCode);
        I32(cs.hiVal);
        // Each list carries its own count, so an absent one costs four bytes. altCMYK must stay
        // last here, as Reader takes it separately after its version test.
        for (const std::vector<double>* v :
             {&cs.whitePoint, &cs.blackPoint, &cs.gamma, &cs.matrix, &cs.range, &cs.altCMYK}) {
            U32(static_cast<uint32_t>(v->size()));
            for (double d : *v) F64(d);
        }
        Text(cs.alternateName);
        Text(cs.iccSpaceName);
        U32(static_cast<uint32_t>(cs.colorantSpaces.size()));
        for (const auto& c : cs.colorantSpaces) ColorSpace(c);
    }
    // The type number goes first and tells Reader which form follows, so the numbers of GrValue's
    // types are part of the format and must not be reassigned. A list of two booleans takes 4 + 4
    // + 2 * 5 = 18 bytes.
    void Value(const GrValue& v) {
        I32(v.GetType());
        switch (v.GetType()) {
            case GrValue::eNone:
                break;
            case GrValue::eBool:
                U8(v.GetBool() ? 1 : 0);
                break;
            case GrValue::eInt:
                I64(v.GetInt());
                break;
            case GrValue::eReal:
                F64(v.GetReal());
                break;
            case GrValue::eString:
                Text(v.GetString());
                break;
            case GrValue::eBuffer:
                Blob(v.GetBuffer().Str());
                break;
            case GrValue::eName:
                Name(v.GetName());
                break;
            case GrValue::eRange:
                // A range travels as its text form, which Reader parses again with GRange::Set;
                // the two must agree on the syntax.
                Text(v.GetRange().ToString());
                break;
            case GrValue::eList:
                U32(static_cast<uint32_t>(v.GetList().size()));
                for (const auto& e : v.GetList()) Value(e);
                break;
            case GrValue::eRect:
                Rect(v.GetRect());
                break;
            case GrValue::eRectList:
                U32(static_cast<uint32_t>(v.GetRectList().size()));
                for (const auto& r : v.GetRectList()) Rect(r);
                break;
            case GrValue::eColorSpace:
                ColorSpace(*v.GetColorSpace());
                break;
            case GrValue::eColorSpaceTable:
                U32(static_cast<uint32_t>(v.GetColorSpaceTable().size()));
                for (const auto& cs : v.GetColorSpaceTable()) ColorSpace(cs);
                break;
            case GrValue::eFileInfo: {
                const GrValueFileInfo& fi = *v.GetFileInfo();
                Text(fi.GetDIPath());
                Text(fi.GetRelativeDIPath());
                // The order of these three lists is the format: Reader walks lists of the same
                // members, and a swapped pair of equal type would be read into the wrong fields
                // without an error.
                for (const GString* s : {&fi.fCreationDate, &fi.fModDate, &fi.fProducer, &fi.fCreator, &fi.fAuthor,
                                         &fi.fTitle, &fi.fSubject, &fi.fKeywords})
                    Text(*s);
                for (int32_t n :
                     {fi.fTrapped, fi.fNumPages, fi.fMajor, fi.fMinor, fi.fContainsThumbnails, fi.fEncryptionType,
                      fi.fPermissions, fi.fPrinergyTraps, fi.fTrappingInfoState, fi.fBinding})
                    I32(n);
                for (bool b : {fi.fWasRepairedOnOpen, fi.fIsLinearized, fi.fLeftToRightReading, fi.fContainsJobTicket})
                    U8(b ? 1 : 0);
                break;
            }
            case GrValue::eInkCoverage: {
                const GrValueInkCoverage& ink = *v.GetInkCoverage();
                // The total area precedes the inks because Reader needs it to construct the object
                // before adding them.
                F64(ink.GetArea());
                U32(static_cast<uint32_t>(ink.GetInks().size()));
                for (const auto& i : ink.GetInks()) {
                    Text(i.name);
                    F64(i.area);
                }
                break;
            }
        }
    }
    void NamedValues(const GrNamedValues& values) {
        U32(static_cast<uint32_t>(values.size()));
        for (const auto& v : values) {
            Name(v.name);
            Value(v.value);
        }
    }
    void Names(const GTable<GName>& names) {
        U32(static_cast<uint32_t>(names.GetSize()));
        for (const auto& n : names) Name(n);
    }
    // Written like a value, type number first. The casts rely on GetType naming the object's real
    // class.
    void ObjectID(const GrObjectID& id) {
        I32(id.GetType());
        switch (id.GetType()) {
            case GrObjectID::eDocument:
                break;
            case GrObjectID::eContentObject:
                I32(static_cast<const GrContentObjectID&>(id).GetObjectIndex());
                break;
            case GrObjectID::eAnnotation:
                I32(static_cast<const GrAnnotationID&>(id).GetAnnotIndex());
                break;
            case GrObjectID::ePage:
                I32(static_cast<const GrPageID&>(id).GetPageIndex());
                break;
            case GrObjectID::eIndirectObject: {
                auto& o = static_cast<const GrIndirectObjectID&>(id);
                I32(o.GetObjectNumber());
                I32(o.GetGeneration());
                break;
            }
            case GrObjectID::eRect:
                Rect(static_cast<const GrRectID&>(id).GetRect());
                break;
            case GrObjectID::eRegion: {
                auto& r = static_cast<const GrRegionID&>(id);
                Rect(r.GetRect());
                I32(r.GetRegionCode());
                break;
            }
            case GrObjectID::eRectList: {
                auto& r = static_cast<const GrRectListID&>(id);
                U32(static_cast<uint32_t>(r.GetRects().size()));
                for (const auto& rect : r.GetRects()) Rect(rect);
                break;
            }
            case GrObjectID::eUnique: {
                auto& u = static_cast<const GrUniqueObjectID&>(id);
                I64(u.GetKey());
                // Wraps another id, which is written in full with its own type number. Reader
                // counts these nestings against kMaxDepth.
                ObjectID(u.GetObjectID());
                break;
            }
            case GrObjectID::eReport:
                I32(static_cast<const GrReportID&>(id).GetNoteID());
                break;
            case GrObjectID::eAny:
                I64(static_cast<const GrAnyObjectID&>(id).GetNumber());
                break;
        }
    }
    // Returned as a non-const reference so that Write can move the finished buffer out instead of
    // copying it.
    GBuffer& Out() { return fOut; }

private:
    GBuffer fOut;
};

// Being noreturn, it lets the default branches of Reader::Value and Reader::ObjectID end without a
// return value.
[[noreturn]] void Bad(const char* what) {
    throw GException(kGErrBadFormat, GString("Findings database is damaged: ") + GString(what));
}

// Reads from the caller's buffer without copying it, so the buffer must outlive the reader. fPos
// never passes fSize, because Take checks before it moves; Left therefore cannot wrap below zero.
class Reader {
public:
    explicit Reader(const GBuffer& in) : fData(in.GetBytes()), fSize(in.GetSize()) {}
    // The format version of the bytes (fields added by later versions are read only from them).
    void SetVersion(uint32_t version) { fVersion = version; }
    size_t Left() const { return fSize - fPos; }
    void Need(size_t n) {
        if (n > Left()) Bad("unexpected end of data");
    }
    // The one place that advances fPos. All other reads come through here and so share its check
    // against the end of the data.
    const uint8_t* Take(size_t n) {
        Need(n);
        const uint8_t* p = fData + fPos;
        fPos += n;
        return p;
    }
    uint8_t U8() { return *Take(1); }
    // Writer puts out only 0 and 1, so any other byte means the data is damaged or the reading
    // position is off.
    bool Bool() {
        uint8_t b = U8();
        if (b > 1) Bad("flag out of range");
        return b == 1;
    }
    uint32_t U32() {
        // Each byte is widened to unsigned before shifting, as a top byte of 0x80 or more shifted
        // by 24 would not fit a signed int.
        const uint8_t* p = Take(4);
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64() {
        const uint8_t* p = Take(8);
        uint64_t u = 0;
        // Starts with the last byte, the highest, and shifts it up as the lower ones follow.
        for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
        return static_cast<int64_t>(u);
    }
    double F64() {
        int64_t bits = I64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A count of elements each at least minBytes long.
    uint32_t Count(size_t minBytes) {
        // Refuses a count the remaining bytes cannot hold before anything is reserved for it. With
        // 10 bytes left and elements of at least 4, 10 / 4 = 2, so a count of 3 fails. Dividing
        // instead of multiplying keeps a huge count from overflowing.
        uint32_t n = U32();
        if (minBytes > 0 && n > Left() / minBytes) Bad("count larger than the data");
        return n;
    }
    std::string Blob() {
        uint32_t n = Count(1);
        const uint8_t* p = Take(n);
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    GString Text() { return GString(Blob()); }
    GName Name() { return GName(Blob()); }
    GRect Rect() {
        // Read into locals one after the other, because the order in which function arguments are
        // evaluated is not fixed.
        double l = F64(), b = F64(), r = F64(), t = F64();
        return GRect(l, b, r, t);
    }
    GrValueColorSpace ColorSpace(int depth = 0) {
        if (depth > kMaxDepth) Bad("colour spaces nested too deep");
        GrValueColorSpace cs;
        cs.family = Name();
        cs.numComponents = I32();
        cs.name = Text();
        cs.alternateFamily = Name();
        uint32_t n = Count(4);
        for (uint32_t i = 0; i < n; ++i) cs.colorants.push_back(Text());
        cs.familyCode = I32();
        cs.hiVal = I32();
        // Five lists, one fewer than Writer has in its loop; the sixth, altCMYK, is read after the
        // version test.
        for (std::vector<double>* v : {&cs.whitePoint, &cs.blackPoint, &cs.gamma, &cs.matrix, &cs.range}) {
            uint32_t m = Count(8);
            v->reserve(m);
            for (uint32_t i = 0; i < m; ++i) v->push_back(F64());
        }
        // Version 2 ends here; version 3 adds what report writers show and paint with.
        if (fVersion < 3) return cs;
        // Directly follows range in the data, as the sixth list of Writer's loop.
        uint32_t m = Count(8);
        for (uint32_t i = 0; i < m; ++i) cs.altCMYK.push_back(F64());
        cs.alternateName = Text();
        cs.iccSpaceName = Text();
        // 48 is the smallest version 2 colour space: seven four-byte fields, counting empty texts
        // and lists, and five empty lists, 28 + 20. A version 3 one is longer, so the bound holds
        // for both.
        uint32_t colorants = Count(48);
        for (uint32_t i = 0; i < colorants; ++i) cs.colorantSpaces.push_back(ColorSpace(depth + 1));
        // Runs last, with all fields in place; colorant spaces have been through it already in
        // their own calls.
        GrColorSpaceDescription::RestoreResource(cs);
        return cs;
    }
    // Only lists go deeper with values. A colour space inside a value starts its own count at 0.
    GrValue Value(int depth = 0) {
        if (depth > kMaxDepth) Bad("values nested too deep");
        int32_t type = I32();
        switch (type) {
            case GrValue::eNone:
                return GrValue();
            case GrValue::eBool:
                return GrValue(Bool());
            case GrValue::eInt:
                return GrValue(static_cast<long long>(I64()));
            case GrValue::eReal:
                return GrValue(F64());
            case GrValue::eString:
                return GrValue(Text());
            case GrValue::eBuffer:
                return GrValue(GBuffer(Blob()));
            case GrValue::eName:
                return GrValue(Name());
            case GrValue::eRange: {
                GRange range;
                // A non-zero result means that the text did not parse.
                if (range.Set(Text()) != 0) Bad("range text");
                return GrValue(range);
            }
            case GrValue::eList: {
                uint32_t n = Count(4);
                std::vector<GrValue> list;
                // The reserve is bounded by the data, since Count has checked n at four bytes, the
                // type number, for each element.
                list.reserve(n);
                for (uint32_t i = 0; i < n; ++i) list.push_back(Value(depth + 1));
                return GrValue(list);
            }
            case GrValue::eRect:
                return GrValue(Rect());
            case GrValue::eRectList: {
                uint32_t n = Count(32);
                std::vector<GRect> rects;
                rects.reserve(n);
                for (uint32_t i = 0; i < n; ++i) rects.push_back(Rect());
                return GrValue(rects);
            }
            case GrValue::eColorSpace:
                return GrValue(ColorSpace());
            case GrValue::eColorSpaceTable: {
                uint32_t n = Count(48);
                std::vector<GrValueColorSpace> table;
                for (uint32_t i = 0; i < n; ++i) table.push_back(ColorSpace());
                return GrValue(table);
            }
            case GrValue::eFileInfo: {
                GrValueFileInfo fi;
                fi.SetDIPath(Text());
                fi.SetRelativeDIPath(Text());
                for (GString* s : {&fi.fCreationDate, &fi.fModDate, &fi.fProducer, &fi.fCreator, &fi.fAuthor,
                                   &fi.fTitle, &fi.fSubject, &fi.fKeywords})
                    *s = Text();
                for (int32_t* n :
                     {&fi.fTrapped, &fi.fNumPages, &fi.fMajor, &fi.fMinor, &fi.fContainsThumbnails, &fi.fEncryptionType,
                      &fi.fPermissions, &fi.fPrinergyTraps, &fi.fTrappingInfoState, &fi.fBinding})
                    *n = I32();
                for (bool* b :
                     {&fi.fWasRepairedOnOpen, &fi.fIsLinearized, &fi.fLeftToRightReading, &fi.fContainsJobTicket})
                    *b = Bool();
                return GrValue(fi);
            }
            case GrValue::eInkCoverage: {
                GrValueInkCoverage ink(F64());
                // 12 bytes is an ink with an empty name: 4 for the length and 8 for the area.
                uint32_t n = Count(12);
                for (uint32_t i = 0; i < n; ++i) {
                    // Taken before the AddInk call so that the name is read ahead of the area, as
                    // written.
                    GString name = Text();
                    ink.AddInk(name, F64());
                }
                return GrValue(ink);
            }
            default:
                Bad("unknown value type");
        }
    }
    GrNamedValues NamedValues() {
        GrNamedValues values;
        // The smallest entry is an empty name and a value without content, 4 + 4 bytes.
        uint32_t n = Count(8);
        for (uint32_t i = 0; i < n; ++i) {
            GName name = Name();
            GrValue value = Value();
            GrSetNamedValue(values, name, value);
        }
        return values;
    }
    std::vector<GName> Names() {
        std::vector<GName> names;
        uint32_t n = Count(4);
        for (uint32_t i = 0; i < n; ++i) names.push_back(Name());
        return names;
    }
    // Returns a new object of the class the type number stands for, never null: an unknown number
    // throws.
    std::unique_ptr<GrObjectID> ObjectID(int depth = 0) {
        if (depth > kMaxDepth) Bad("object ids nested too deep");
        int32_t type = I32();
        switch (type) {
            case GrObjectID::eDocument:
                return std::make_unique<GrDocumentID>();
            case GrObjectID::eContentObject:
                return std::make_unique<GrContentObjectID>(I32());
            case GrObjectID::eAnnotation:
                return std::make_unique<GrAnnotationID>(I32());
            case GrObjectID::ePage:
                return std::make_unique<GrPageID>(I32());
            case GrObjectID::eIndirectObject: {
                // Needs a local of its own; with both reads as arguments, object number and
                // generation could come back swapped.
                int32_t num = I32();
                return std::make_unique<GrIndirectObjectID>(num, I32());
            }
            case GrObjectID::eRect:
                return std::make_unique<GrRectID>(Rect());
            case GrObjectID::eRegion: {
                GRect r = Rect();
                return std::make_unique<GrRegionID>(r, I32());
            }
            case GrObjectID::eRectList: {
                uint32_t n = Count(32);
                std::vector<GRect> rects;
                for (uint32_t i = 0; i < n; ++i) rects.push_back(Rect());
                return std::make_unique<GrRectListID>(std::move(rects));
            }
            case GrObjectID::eUnique: {
                // Key first, then the wrapped id, as in Writer, although the constructor takes
                // them the other way round.
                int64_t key = I64();
                auto wrapped = ObjectID(depth + 1);
                return std::make_unique<GrUniqueObjectID>(*wrapped, key);
            }
            case GrObjectID::eReport:
                return std::make_unique<GrReportID>(I32());
            case GrObjectID::eAny:
                return std::make_unique<GrAnyObjectID>(I64());
            default:
                Bad("unknown object id type");
        }
    }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPos = 0;
    // Holds until Read has taken the version from the header and passed it to SetVersion.
    uint32_t fVersion = GrRDBStorage::kFormatVersion;
};

}  // namespace

// Puts out the header, then slices, configurations and occurrences, each group led by its count.
// Read must follow any change made here, and kFormatVersion is what tells it which layout it has.
GBuffer GrRDBStorage::Write(const GrReportDatabase& db) {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.U32(kFormatVersion);
    w.U32(db.fNextNumber);
    w.U8(db.fFinished ? 1 : 0);

    w.U32(static_cast<uint32_t>(db.fSlices.size()));
    for (const auto& s : db.fSlices) {
        w.I32(s->GetID());
        w.Text(s->GetProcessDocPathName());
        w.U32(static_cast<uint32_t>(s->GetPageSlices().size()));
        for (const auto& p : s->GetPageSlices()) {
            w.I32(p.first);
            w.Blob(p.second.GetLinkedPageSignature().Str());
            const auto& annots = p.second.GetAnnotSignature();
            w.U32(static_cast<uint32_t>(annots.GetSize()));
            for (int32_t a : annots) w.I32(a);
        }
    }

    w.U32(static_cast<uint32_t>(db.fConfigurations.size()));
    for (const auto& c : db.fConfigurations) {
        w.U32(c->GetNumber());
        w.I32(c->GetWarningLevel().GetType());
        w.U8(c->GetAllowSignOff() ? 1 : 0);
        w.I32(c->GetContext().GetStringID());
        w.U8(c->GetContext().HasOverrideString() ? 1 : 0);
        w.Text(c->GetContext().GetOverrideString());
        w.NamedValues(c->GetConstants());
        w.Names(c->GetVariableNames());
        // Copied into a table because Writer::Names takes one; the bytes have the same form as
        // those of the variable names.
        GTable<GName> grouping;
        for (const auto& n : c->GetGroupingNames()) grouping.Add(n);
        w.Names(grouping);
        w.U8(c->GetGroupByPage() ? 1 : 0);
    }

    // Occurrences point at their configuration by address, which means nothing in a file, so each
    // address is mapped to its position in the list just written. Read adds the configurations in
    // the same order, which makes the positions valid again.
    std::unordered_map<const GrRecordConfiguration*, uint32_t> configIndex;
    for (size_t i = 0; i < db.fConfigurations.size(); ++i)
        configIndex[db.fConfigurations[i].get()] = static_cast<uint32_t>(i);
    w.U32(static_cast<uint32_t>(db.fLogs.size()));
    for (const auto& log : db.fLogs) {
        // at() throws std::out_of_range for an occurrence whose configuration is not in this
        // database, instead of writing a wrong index.
        w.U32(configIndex.at(log.configuration));
        w.I32(log.sliceID);
        w.ObjectID(log.values->GetObjectID());
        w.I32(log.values->GetPageIndex());
        w.U8(log.values->HasBBox() ? 1 : 0);
        // The box is written even when the flag before it is 0, so an occurrence has the same
        // layout with or without one; Read drops the 32 bytes in that case.
        w.Rect(log.values->GetBBox());
        w.I32(log.values->GetReportContext());
        w.NamedValues(log.values->GetValues());
    }
    // Out gives a reference to a member, which would be copied without the move.
    return std::move(w.Out());
}

// Fills db as it goes, so db must come in empty: occurrences index fConfigurations from its start,
// and ids already present would count as duplicates. A throw part-way leaves the records added so
// far in db.
void GrRDBStorage::Read(GrReportDatabase& db, const GBuffer& bytes) {
    Reader r(bytes);
    if (std::memcmp(r.Take(sizeof kMagic), kMagic, sizeof kMagic) != 0) Bad("not a findings database");
    uint32_t version = r.U32();
    // Version 2 is the oldest layout Reader knows; newer ones than this code writes are refused
    // because their fields are unknown.
    if (version < 2 || version > kFormatVersion) Bad("unsupported format version");
    r.SetVersion(version);
    uint32_t nextNumber = r.U32();
    bool finished = r.Bool();

    // 12 is an id, an empty path and a page count of 0, four bytes each; the smallest page entry
    // below adds up the same way.
    uint32_t numSlices = r.Count(12);
    for (uint32_t i = 0; i < numSlices; ++i) {
        int32_t id = r.I32();
        GString path = r.Text();
        // Occurrences name their slice by id, so two slices with one id would make that reference
        // ambiguous.
        if (db.GetRDBSliceDocByID(id)) Bad("duplicate document slice");
        db.fSlices.push_back(std::make_unique<GrRDBSliceDoc>(db, id, path));
        uint32_t numPages = r.Count(12);
        for (uint32_t p = 0; p < numPages; ++p) {
            GrRDBSlicePage& page = db.fSlices.back()->GetOrCreateSliceForPage(r.I32());
            page.SetLinkedPageSignature(GBuffer(r.Blob()));
            uint32_t numAnnots = r.Count(4);
            GTable<int32_t> annots;
            for (uint32_t a = 0; a < numAnnots; ++a) annots.Add(r.I32());
            page.SetAnnotSignature(annots);
        }
    }

    // A lower bound is enough for Count: even an empty configuration takes 31 bytes, so no valid
    // count is refused.
    uint32_t numConfigs = r.Count(20);
    for (uint32_t i = 0; i < numConfigs; ++i) {
        uint32_t number = r.U32();
        int32_t level = r.I32();
        if (!GrWarningLevel::IsValid(level)) Bad("warning level out of range");
        bool signOff = r.Bool();
        if (db.FindConfiguration(number)) Bad("duplicate configuration number");
        // Keeps the stored number instead of drawing a new one, so configurations have the same
        // numbers after a round trip.
        GrRecordConfiguration* c = db.NewConfigurationWithNumber(number, GrWarningLevel::FromInt(level), signOff);
        c->GetContext().SetStringID(r.I32());
        bool hasOverride = r.Bool();
        // Always present in the data and so read in any case, but applied only with the flag. That
        // keeps an empty override apart from none.
        GString text = r.Text();
        if (hasOverride) c->GetContext().SetOverrideString(text);
        for (const auto& v : r.NamedValues()) c->LogConstant(v.name, v.value);
        // Two name lists follow each other without a mark, variables first and grouping second;
        // swapping these lines would swap their contents.
        for (const auto& n : r.Names()) c->AddVariableName(n);
        for (const auto& n : r.Names()) c->AddGroupingName(n);
        c->SetGroupByPage(r.Bool());
    }
    // The stored counter may not lie below the one db has reached by now, since setting it back
    // could hand out a number already in use.
    if (nextNumber < db.fNextNumber) Bad("configuration numbering");
    db.fNextNumber = nextNumber;

    uint32_t numLogs = r.Count(24);
    for (uint32_t i = 0; i < numLogs; ++i) {
        uint32_t index = r.U32();
        // With three configurations the valid indexes are 0 to 2; the check comes before the index
        // is used in AddLog.
        if (index >= db.fConfigurations.size()) Bad("occurrence of an unknown configuration");
        int32_t slice = r.I32();
        // -1 stands for no slice and needs no lookup; any other id must be among the slices read
        // above.
        if (slice != -1 && !db.GetRDBSliceDocByID(slice)) Bad("occurrence of an unknown document slice");
        auto id = r.ObjectID();
        int32_t page = r.I32();
        // -1 is an occurrence that is not on a page, so -1 and 0 pass while -2 is refused.
        if (page < -1 || page > GrLoggedValues::kLastPageIndex) Bad("occurrence on a page out of range");
        bool hasBox = r.Bool();
        GRect box = r.Rect();
        int32_t context = r.I32();
        GrLoggedValues& values =
            db.AddLog(*db.fConfigurations[index], *id, page, hasBox ? &box : nullptr, slice, context);
        // The values are the last field of the record and are read only now, after AddLog has made
        // the entry they belong to.
        db.SetLogValues(values, r.NamedValues());
    }
    // All records have been read, so leftover bytes mean that the counts and the data do not
    // agree.
    if (r.Left() != 0) Bad("trailing bytes");
    // Set after the last check, so a failed read does not change the flag.
    db.fFinished = finished;
}
