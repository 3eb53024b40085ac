#pragma once
#include "GOVFamilies.h"

// Declarations shared by the visitors of the families (GOVFamilies.h): the override list a
// logging visitor declares and the family mixins for the objects a visitor asks for.

// The overrides of a visitor that makes logging configurations of its own but keeps its
// settings (if any) without a settings table: CreateClone (as GOV_DECLARE_CLONE) and
// LogConfiguration. Write GOV_DECLARE_LOGGING_CLONE(GOVCheckFoo) among the public
// declarations.
#define GOV_DECLARE_LOGGING_CLONE(ClassName) \
    GOV_DECLARE_CLONE(ClassName)             \
    void LogConfiguration() override;

// A visitor of the family Base that visits the annotations of the pages as well
// (GOVisitorBase::WantsAnnotations): GOVAnnotationsVisitor<GOVDefaultCheck> is a check of
// annotations. It has the constructors of Base.
template <class Base>
class GOVAnnotationsVisitor : public Base {
public:
    using Base::Base;
    bool WantsAnnotations() const override { return true; }
};

// A visitor of the family Base that visits the content objects of the pages
// (GOVisitorBase::WantsContent): GOVContentVisitor<GOVDefaultRemoveBase> removes content
// objects. It has the constructors of Base.
template <class Base>
class GOVContentVisitor : public Base {
public:
    using Base::Base;
    bool WantsContent() const override { return true; }
};
