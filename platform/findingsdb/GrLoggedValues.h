#pragma once
#include <cstdint>
#include <memory>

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
    GrLoggedValues(const GrObjectID& id, int32_t pageIndex) : fID(id.Clone()), fPage(pageIndex), fHasBBox(0) {}
    GrLoggedValues(const GrLoggedValues& o)
        : fID(o.fID->Clone()),
          fBBox(o.fBBox),
          fValues(o.fValues),
          fPage(o.fPage),
          fHasBBox(o.fHasBBox),
          fContext(o.fContext) {}
    GrLoggedValues& operator=(const GrLoggedValues&) = delete;

    // The largest page index an occurrence holds (pages are numbered from 0; -1: not on a page).
    static constexpr int32_t kLastPageIndex = (int32_t(1) << 30) - 1;

    const GrObjectID& GetObjectID() const { return *fID; }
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
        return fID->IsEqual(*o.fID) && fPage == o.fPage && fHasBBox == o.fHasBBox && (!fHasBBox || fBBox == o.fBBox) &&
               fContext == o.fContext && GetValues() == o.GetValues();
    }

private:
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

    // A run logs one of these per occurrence, often a hundred thousand and more: the page and
    // the box's flag share one word, so that an occurrence takes 64 bytes (kLastPageIndex).
    std::unique_ptr<GrObjectID> fID;
    GRect fBBox;
    std::shared_ptr<GrNamedValues> fValues;  // null: none
    int32_t fPage : 31;
    uint32_t fHasBBox : 1;
    int32_t fContext = 0;
};
static_assert(sizeof(GrLoggedValues) <= 64, "an occurrence fits in 64 bytes");
