#pragma once
#include <set>

#include <qpdf/QPDFObjGen.hh>

#include "GOVFamilies.h"

class GOImageXObject;
class GOPage;
class GrRecordConfiguration;

// Images with alternate images (the /Alternates array of an image XObject): the check, the
// selection and the fix that removes them.

// Which images count: with every image on, any image with at least one alternate; with it
// off, only images one of whose alternates is marked as the default for printing (the
// printed picture is then not the one shown).
bool GOVHasImageAlternates(const GOImageXObject& image, bool everyImage);

// The image XObject the object is when it counts as above; null otherwise.
const GOImageXObject* GOVImageWithAlternates(const GOContentObject& object, bool everyImage);

// Whether the page's content may draw an image XObject that has an /Alternates entry (of any
// value but null): false only when none of the images it can draw has one.
bool GOVPageMayDrawImageAlternates(const GOPage& page);

// What the alternates check and selection share: the every-image option (setting 1).
template <class Base>
class GOVImageAlternatesVisitor : public Base {
protected:
    GOVImageAlternatesVisitor(long id, long title, bool everyImage) : Base(id, 1, title), fEveryImage(everyImage) {}

public:
    // Only images with alternates count, and a page draws none where none of its images has any.
    bool SeesNoContentOn(const GOPage& page) const override { return !GOVPageMayDrawImageAlternates(page); }

protected:
    const GOImageXObject* ImageWithAlternates(const GOContentObject& object) const {
        return GOVImageWithAlternates(object, fEveryImage);
    }

    bool fEveryImage;
};

// Reports images with alternates. Logs "Alternates" (their number) and "PrintingAlternate"
// (whether one is the default for printing).
class GOVCheckImageAlternates : public GOVImageAlternatesVisitor<GOVContentCheck> {
public:
    explicit GOVCheckImageAlternates(bool everyImage = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckImageAlternates)
    void Visit(GOContentObject& object) override;
};

class GOVSelectImageAlternates : public GOVImageAlternatesVisitor<GOVContentSelect> {
public:
    explicit GOVSelectImageAlternates(bool everyImage = false);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectImageAlternates)
    bool Select(GOContentObject& object) override;
};

// Removes the alternates of the selected images, keeping one picture: the base image
// (kKeepBase), the alternate marked as the default for printing (kKeepPrinting; the base
// image when none is), or the picture of the most pixels among the base image and its
// alternates (kKeepLargest). A kept alternate takes the base image's place: the image
// object gets its data and dictionary (the base image's soft mask stays when the alternate
// has none), so every placement shows it. Logs "Alternates" and "KeptAlternate" (0 for the
// base image, else the alternate's position from 1). An alternate that is not an image
// stream is a failure: logged, and the image is left as it was.
class GOVChangeRemoveAlternates : public GOVDefaultChange {
public:
    enum KeepAlternateType : long { kKeepBase = 0, kKeepPrinting = 1, kKeepLargest = 2 };

    explicit GOVChangeRemoveAlternates(long keep = kKeepBase);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeRemoveAlternates)
    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    // It changes only images with an /Alternates entry.
    bool SeesNoContentOn(const GOPage& page) const override { return !GOVPageMayDrawImageAlternates(page); }
    long GetKeepType() const { return fKeep; }

private:
    long fKeep;
    std::set<QPDFObjGen> fDone;
    GrRecordConfiguration* fFailure = nullptr;
};
