/*
 * Wraps qpdf object handles together with the document they belong to, and turns integers into key
 * names and back. The typed getters pass through RequireType, which rests on GetType, so a wrong
 * type raises kGAErrTypeMismatch before the handle is read. The document comes from the
 * constructor or from the handle's owner; making an object indirect needs one and marks it dirty.
 * The subclasses at the end build fresh direct values or check the type of an existing object.
 */
#include "GAObject.h"

#include "GLookupTable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include <qpdf/QPDF.hh>

#include "GADocioErrors.h"
#include "GAString.h"

namespace {
// The names of integer keys already made: the object stores of profiles and action lists ask
// for the same few hundred keys again and again. A slot, once filled, is never changed, so a
// reader needs no lock; a number whose slot another number holds is made anew each time.
struct IntKeyName {
    long number;
    GName name;
};
constexpr size_t kIntKeySlots = 1024;
std::atomic<const IntKeyName*> gIntKeyNames[kIntKeySlots];

// Folds the higher bits in so that large numbers spread over the table. Numbers 0 to 1023 each get
// their own slot; 1025 becomes 1025 ^ 1 = 1024, which lands in slot 0 and so competes with the
// number 0. The unsigned cast keeps the shifts and the remainder well defined for negative
// numbers.
size_t IntKeySlot(long number) {
    const auto n = static_cast<unsigned long>(number);
    return static_cast<size_t>((n ^ (n >> 10) ^ (n >> 20)) % kIntKeySlots);
}
}  // namespace

GName GAKey::FromInt(long number) {
    std::atomic<const IntKeyName*>& slot = gIntKeyNames[IntKeySlot(number)];
    // Acquire pairs with the release in the exchange below, so a reader that sees the pointer also
    // sees the filled entry.
    const IntKeyName* known = slot.load(std::memory_order_acquire);
    if (known && known->number == number) return known->name;
    GName name(std::to_string(number));
    if (!known) {
        // Names live as long as the process; so do the slots' entries.
        auto* made = new IntKeyName{number, name};
        const IntKeyName* expected = nullptr;
        // If another thread filled the slot in the meantime, its entry stays and this one, which
        // nobody else has seen, is deleted. The name returned is the local copy either way.
        if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) delete made;
    }
    return name;
}

// Accepts an optional minus sign followed by decimal digits only, at most 19 characters in all; on
// failure number is 0. Leading zeros pass, so "007" and "7" both give 7, and different keys can
// stand for the same number.
bool GAKey::ToInt(const GName& key, long& number) {
    number = 0;
    const std::string& s = key.Str();
    if (s.empty() || s.size() > 19) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    // A lone "-" has no digits and would otherwise pass the loop below and read as 0.
    if (i == s.size()) return false;
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return false;
    number = std::strtol(s.c_str(), nullptr, 10);
    return true;
}

GAObject::GAObject(const GADoc& doc, QPDFObjectHandle handle) : fDoc(doc), fHandle(std::move(handle)) {
    // A valid document from the caller wins over the handle's owner. An uninitialized handle must
    // not be asked for its owner, hence the null pointer.
    if (!fDoc.IsValid()) fDoc = GADoc::FromQPDF(fHandle.isInitialized() ? fHandle.getOwningQPDF() : nullptr);
}

GAObject::GAObject(QPDFObjectHandle handle) : fHandle(std::move(handle)) {
    if (fHandle.isInitialized()) fDoc = GADoc::FromQPDF(fHandle.getOwningQPDF());
}

GAObject GAObject::Null() {
    return GAObject(QPDFObjectHandle::newNull());
}

bool GAObject::IsValid() const {
    return fHandle.isInitialized();
}

// Does not throw: a failure while the handle is resolved is reported as kGAInvalid, so callers can
// test the type before anything else.
GAObject::GAObjectType GAObject::GetType() const {
    if (!fHandle.isInitialized()) return kGAInvalid;
    try {
        switch (fHandle.getTypeCode()) {
            case ::ot_null:
                return kGANull;
            case ::ot_boolean:
                return kGABoolean;
            case ::ot_integer:
                return kGAInteger;
            case ::ot_real:
                return kGAReal;
            case ::ot_string:
                return kGAString;
            case ::ot_name:
                return kGAName;
            case ::ot_array:
                return kGAArray;
            case ::ot_dictionary:
                return kGADict;
            case ::ot_stream:
                return kGAStream;
            case ::ot_operator:
                return kGAOperator;
            case ::ot_uninitialized:
                return kGAInvalid;
            default:
                return kGAOther;
        }
    } catch (...) {
        // An object of a closed document, or one the library cannot read.
        return kGAInvalid;
    }
}

const char* GAObject::GetTypeName(GAObjectType type) {
    static const std::pair<GAObjectType, const char*> kNames[] = {
        {kGAInvalid, "invalid"}, {kGANull, "null"},     {kGABoolean, "boolean"},   {kGAInteger, "integer"},
        {kGAReal, "real"},       {kGAName, "name"},     {kGAString, "string"},     {kGAArray, "array"},
        {kGADict, "dictionary"}, {kGAStream, "stream"}, {kGAOperator, "operator"},
    };
    return GLookup(kNames, type, "other");
}

bool GAObject::IsIndirect() const {
    return fHandle.isInitialized() && fHandle.isIndirect();
}

// Gives 0 for a direct object; no indirect object in a PDF has the number 0.
int GAObject::GetObjNum() const {
    return IsIndirect() ? fHandle.getObjectID() : 0;
}

int GAObject::GetGenNum() const {
    return IsIndirect() ? fHandle.getGeneration() : 0;
}

GADoc GAObject::GetDoc() const {
    if (fDoc.IsValid()) return fDoc;
    return fHandle.isInitialized() ? GADoc::FromQPDF(fHandle.getOwningQPDF()) : GADoc();
}

// Tests identity, not value. Two uninitialized objects are equal, indirect ones need the same
// number, generation and document, and direct ones must share the same underlying object: two
// integers 5 made separately are not equal here. IsContentEqual compares values.
bool GAObject::IsEqual(const GAObject& other) const {
    if (!fHandle.isInitialized() || !other.fHandle.isInitialized())
        return !fHandle.isInitialized() && !other.fHandle.isInitialized();
    if (IsIndirect() || other.IsIndirect()) {
        return IsIndirect() && other.IsIndirect() && fHandle.getObjGen() == other.fHandle.getObjGen() &&
               fHandle.getOwningQPDF() == other.fHandle.getOwningQPDF();
    }
    return fHandle.isSameObjectAs(other.fHandle);
}

bool GAObject::IsContentEqual(const GAObject& other) const {
    return GADocioGuard([&] {
        // Types must match exactly, so integer 1 and real 1.0 differ although GetReal reads both.
        if (GetType() != other.GetType()) return false;
        if (IsStream()) {
            QPDFObjectHandle a = fHandle, b = other.fHandle;
            // The dictionaries are compared before the data are fetched. The data are compared as
            // stored, so equal content compressed in different ways counts as different.
            if (a.getDict().unparseResolved() != b.getDict().unparseResolved()) return false;
            auto ra = a.getRawStreamData(), rb = b.getRawStreamData();
            // The size test has to come first, because std::equal reads as many bytes from rb as
            // ra holds.
            return ra->getSize() == rb->getSize() &&
                   std::equal(ra->getBuffer(), ra->getBuffer() + ra->getSize(), rb->getBuffer());
        }
        // Resolves only the outermost object; nested references are written as references, such as
        // "7 0 R", and compare by their numbers.
        return fHandle.unparseResolved() == other.fHandle.unparseResolved();
    });
}

// An integer passes where a real is asked for, but a real does not pass for an integer.
void GAObject::RequireType(GAObjectType type) const {
    const GAObjectType actual = GetType();
    if (actual == type) return;
    if (type == kGAReal && actual == kGAInteger) return;
    throw GException(kGAErrTypeMismatch, {GString(GetTypeName(type)), GString(GetTypeName(actual))});
}

void GAObject::MarkDirty() const {
    GADoc doc = GetDoc();
    if (doc.IsValid()) doc.SetDirty(true);
}

void GAObject::RequireSameDocument(const GAObject& value) const {
    // A direct value belongs to no object table yet, so it may go into any document.
    if (!value.IsIndirect()) return;
    const QPDF* theirs = value.fHandle.getOwningQPDF();
    const GADoc mine = GetDoc();
    // The handle's own owner decides for an indirect object, the attached document for a direct
    // one. With neither known, ours is null and the value is accepted.
    const QPDF* ours = fHandle.isIndirect() ? fHandle.getOwningQPDF() : mine.IsValid() ? &mine.GetQPDF() : nullptr;
    if (ours && theirs && ours != theirs)
        throw GException(kGAErrForeignObject,
                         {GString("the object belongs to another document; copy it with a clone strategy")});
}

bool GAObject::GetBoolean() const {
    RequireType(kGABoolean);
    return fHandle.getBoolValue();
}

long GAObject::GetInteger() const {
    RequireType(kGAInteger);
    const long long v = fHandle.getIntValue();
    return static_cast<long>(v);
}

double GAObject::GetReal() const {
    RequireType(kGAReal);
    return GADocioGuard([&] { return fHandle.getNumericValue(); });
}

GName GAObject::GetName() const {
    RequireType(kGAName);
    // qpdf keeps names with their slash and with #xx escapes resolved.
    const std::string n = fHandle.getName();
    // "/Type" becomes "Type"; the GAName constructor puts the slash back. The test for an empty
    // string keeps substr(1) from throwing.
    return GName(n.empty() ? n : n.substr(1));
}

GBuffer GAObject::GetStringBytes() const {
    RequireType(kGAString);
    return GBuffer(fHandle.getStringValue());
}

GString GAObject::GetText() const {
    RequireType(kGAString);
    return GAString::DecodeText(GetStringBytes());
}

// An indirect object gives its reference, not its content; an uninitialized one gives an empty
// buffer.
GBuffer GAObject::Unparse() const {
    if (!fHandle.isInitialized()) return GBuffer();
    return GADocioGuard([&] { return GBuffer(fHandle.unparse()); });
}

// Returns an object that is already indirect as it is, without marking the document dirty.
GAObject GAObject::MakeIndirect() const {
    if (IsIndirect()) return *this;
    GADoc doc = GetDoc();
    if (!doc.IsValid())
        throw GException(kGAErrObject, {GString("a direct object without a document cannot be made indirect")});
    return GADocioGuard([&] {
        doc.SetDirty(true);
        return GAObject(doc, doc.GetQPDF().makeIndirectObject(fHandle));
    });
}

namespace {
// Copies the direct structure of an object; references to indirect objects stay references.
QPDFObjectHandle CopyDirectStructure(QPDFObjectHandle h, int depth) {
    // Bounds the recursion, also for a direct container that holds itself. The outermost object is
    // at depth 0, so depth 100 still passes and 101 throws.
    if (depth > 100) throw GException(kGAErrObject, {GString("objects nested too deeply")});
    if (h.isArray()) {
        QPDFObjectHandle result = QPDFObjectHandle::newArray();
        for (auto& item : h.aitems())
            result.appendItem(item.isIndirect() ? item : CopyDirectStructure(item, depth + 1));
        return result;
    }
    if (h.isDictionary()) {
        QPDFObjectHandle result = QPDFObjectHandle::newDictionary();
        for (auto& item : h.ditems())
            result.replaceKey(item.first,
                              item.second.isIndirect() ? item.second : CopyDirectStructure(item.second, depth + 1));
        return result;
    }
    // Scalars end up here. Nested streams do not, since streams are always indirect and the loops
    // above keep them as references.
    return h.shallowCopy();
}
}  // namespace

// The object itself is copied even when it is indirect; only the references inside it are kept.
GAObject GAObject::CopyDirect() const {
    return GADocioGuard([&] {
        if (fHandle.isStream()) throw GException(kGAErrObject, {GString("a stream cannot be made direct")});
        // Carries the document along, so that the copy can later be made indirect.
        return GAObject(GetDoc(), CopyDirectStructure(fHandle, 0));
    });
}

// Replaces this object's own handle, where MakeIndirect returns a new object. For any type but
// kIndirect it leaves the object direct and needs no document.
void GAPersistentObject::ApplyPersistence(GAPersistenceType type) {
    if (type != kIndirect) return;
    if (!fDoc.IsValid()) throw GException(kGAErrObject, {GString("an indirect object needs a document")});
    GADocioGuard([&] {
        fHandle = fDoc.GetQPDF().makeIndirectObject(fHandle);
        fDoc.SetDirty(true);
        return 0;
    });
}

GAName::GAName(const GName& name) : GAObject(QPDFObjectHandle::newName("/" + name.Str())) {}

GAName::GAName(const GAObject& obj) : GAObject(obj) {
    RequireType(kGAName);
}

GANumber::GANumber(long value) : GAObject(QPDFObjectHandle::newInteger(value)) {}

// The last argument trims trailing zeros: 2.5 with 4 decimals is stored as 2.5, not 2.5000.
GANumber::GANumber(double value, int decimals) : GAObject(QPDFObjectHandle::newReal(value, decimals, true)) {}

GANumber::GANumber(const GAObject& obj) : GAObject(obj) {
    // Asking for a real lets integers through as well, so both number types are accepted.
    RequireType(kGAReal);
}

GABoolean::GABoolean(bool value) : GAObject(QPDFObjectHandle::newBool(value)) {}

GABoolean::GABoolean(const GAObject& obj) : GAObject(obj) {
    RequireType(kGABoolean);
}
