#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <typeinfo>

#include "GGeometry.h"
#include "GrObjectID.h"
#include "GrValue.h"

// One logged occurrence: the object a configuration reported (its identifier and the
// page it lies on, -1 when it is not on a page), the object's bounding box in page space
// when it has one, the report context that was in force, and the values logged for it
// by name in logging order. Occurrences of one finding often log the same values (the
// same font name, type and state on every line of a page); the list of values can be
// shared between occurrences (ShareValues), and an occurrence that sets a value of a
// shared list takes its own copy first.
class GrLoggedValues {
public:
    GrLoggedValues(const GrObjectID& id, int32_t pageIndex) : fPage(pageIndex), fHasBBox(0) { HoldID(id); }
    GrLoggedValues(const GrLoggedValues& o)
        : fBBox(o.fBBox), fValues(o.fValues), fPage(o.fPage), fHasBBox(o.fHasBBox), fContext(o.fContext) {
        HoldID(o.GetObjectID());
    }
    GrLoggedValues& operator=(const GrLoggedValues&) = delete;
    ~GrLoggedValues() { Room().~GrObjectID(); }

    // The largest page index an occurrence holds (pages are numbered from 0; -1: not on a page).
    static constexpr int32_t kLastPageIndex = (int32_t(1) << 30) - 1;

    const GrObjectID& GetObjectID() const {
        const GrObjectID& room = Room();
        return typeid(room) == typeid(HeldID) ? *static_cast<const HeldID&>(room).held : room;
    }
    int32_t GetPageIndex() const { return fPage; }

    bool HasBBox() const { return fHasBBox != 0; }
    const GRect& GetBBox() const { return fBBox; }
    void SetBBox(const GRect& box) {
        fBBox = box;
        fHasBBox = 1;
    }

    // The report context id in force when the object was logged (0: none).
    int32_t GetReportContext() const { return fContext; }
    void SetReportContext(int32_t id) { fContext = id; }

    const GrNamedValues& GetValues() const { return fValues ? *fValues : NoValues(); }
    const GrValue* GetValue(const GName& name) const { return fValues ? GrFindNamedValue(*fValues, name) : nullptr; }
    void SetValue(const GName& name, const GrValue& value) { GrSetNamedValue(OwnValues(), name, value); }
    // Room for `count` more values, so that an occurrence whose values are known at once
    // takes no more memory than they need.
    void ReserveValues(size_t count) {
        GrNamedValues& own = OwnValues();
        own.reserve(own.size() + count);
    }
    // Takes this list as the occurrence's values (in place of those it had), shared with
    // whoever else holds it.
    void ShareValues(std::shared_ptr<GrNamedValues> values) { fValues = std::move(values); }

    bool operator==(const GrLoggedValues& o) const {
        return GetObjectID().IsEqual(o.GetObjectID()) && fPage == o.fPage && fHasBBox == o.fHasBBox &&
               (!fHasBBox || fBBox == o.fBBox) && fContext == o.fContext && GetValues() == o.GetValues();
    }

private:
    // An identifier of a kind larger than the room, in a block of its own.
    class HeldID final : public GrObjectID {
    public:
        explicit HeldID(std::unique_ptr<GrObjectID> id) : held(std::move(id)) {}
        int32_t GetType() const override { return held->GetType(); }
        std::unique_ptr<GrObjectID> Clone() const override { return held->Clone(); }
        bool IsEqual(const GrObjectID& o) const override { return held->IsEqual(o); }
        GString Describe() const override { return held->Describe(); }
        std::unique_ptr<GrObjectID> held;
    };
    template <typename T>
    bool HoldAs(const GrObjectID& id) {
        static_assert(sizeof(T) <= sizeof fRoom && alignof(T) <= alignof(GRect), "the identifier fits the room");
        if (typeid(id) != typeid(T)) return false;
        new (fRoom) T(static_cast<const T&>(id));
        return true;
    }
    // The identifiers of content objects, pages, annotations, the document and PDF objects
    // (nearly every occurrence's) are kept in the room, others beside it.
    void HoldID(const GrObjectID& id) {
        if (!HoldAs<GrContentObjectID>(id) && !HoldAs<GrPageID>(id) && !HoldAs<GrAnnotationID>(id) &&
            !HoldAs<GrDocumentID>(id) && !HoldAs<GrIndirectObjectID>(id))
            new (fRoom) HeldID(id.Clone());
    }
    // (An identifier's class derives from GrObjectID alone: the base lies at its start.)
    const GrObjectID& Room() const { return *std::launder(reinterpret_cast<const GrObjectID*>(fRoom)); }
    GrObjectID& Room() { return *std::launder(reinterpret_cast<GrObjectID*>(fRoom)); }

    static const GrNamedValues& NoValues() {
        static const GrNamedValues none;
        return none;
    }
    // The values, this occurrence's own (copied first when shared).
    GrNamedValues& OwnValues() {
        if (!fValues)
            fValues = std::make_shared<GrNamedValues>();
        else if (fValues.use_count() > 1)
            fValues = std::make_shared<GrNamedValues>(*fValues);
        return *fValues;
    }

    // A run logs one of these per occurrence, often a hundred thousand and more: the
    // identifier is kept in place (16 bytes: the common kinds, or a held one), and the page and
    // the box's flag share one word (kLastPageIndex), so that an occurrence takes 72 bytes.
    alignas(GRect) unsigned char fRoom[16];
    GRect fBBox;
    std::shared_ptr<GrNamedValues> fValues;  // null: none
    int32_t fPage : 31;
    uint32_t fHasBBox : 1;
    int32_t fContext = 0;
};
static_assert(sizeof(GrLoggedValues) <= 72, "an occurrence fits in 72 bytes");
