#pragma once
#include <memory>

#include "GOVFamilies.h"

class GOContent;
class GOContentObject;

// Puts a copy of an object into the selected contents: the page's content when the page is
// selected (GOVSelectType of page contents, GOVSelectObjects of the page's content) and
// the content of every selected form. A position of 0 or more inserts there (at the end
// when the content is shorter), -1 appends. The copies become the run's last added objects
// (GOVSelectLastAdded). Every run adds its own copy; the object itself is never placed.
class GOVAddContentObject : public GOVDefaultAdd {
public:
    GOVAddContentObject(std::shared_ptr<const GOContentObject> object, long position = -1);
    GOV_DECLARE_CLONE(GOVAddContentObject)

    const std::shared_ptr<const GOContentObject>& GetObject() const { return fObject; }
    long GetPosition() const { return fPosition; }

    bool WantsContent() const override { return true; }
    void RunPage(GOVRunScope& scope) override;
    // Outside a run: puts a copy into the content; returns it as placed (null without object).
    GOContentObject* AddTo(GOContent& content) const;

private:
    std::shared_ptr<const GOContentObject> fObject;
    long fPosition;
};
