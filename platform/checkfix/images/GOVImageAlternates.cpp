/*
 * Finds images whose dictionary has an /Alternates array and, in the fix, reduces each to a single
 * picture. The check and the selection both decide through GOVHasImageAlternates, so they agree on
 * which images count, while a coarser page test tells beforehand whether a page can draw any. The
 * fix works on the image stream itself, which its placements share: it picks a picture, swaps it
 * in or just drops the array, and remembers the streams it has handled until the next
 * StartProcessing.
 */
#include "GOVImageAlternates.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDF.hh>

#include <string>

#include "GADoc.h"
#include "GException.h"
#include "GOImage.h"
#include "GOPage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVExtGStateWalk.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// The image streams of an alternates array: each entry is an alternate image dictionary
// whose /Image is the stream. Entries of another form come back as null handles.
std::vector<QPDFObjectHandle> AlternateImages(QPDFObjectHandle alternates) {
    std::vector<QPDFObjectHandle> out;
    if (!alternates.isArray()) return out;
    for (int i = 0; i < alternates.getArrayNItems(); ++i) {
        QPDFObjectHandle entry = alternates.getArrayItem(i);
        QPDFObjectHandle image = entry.isDictionary() ? entry.getKey("/Image") : QPDFObjectHandle::newNull();
        // Null entries stay in the list so that positions match the array: alternate n is at index
        // n - 1, which the fix relies on when it looks up its choice.
        out.push_back(image.isStream() ? image : QPDFObjectHandle::newNull());
    }
    return out;
}

// The position (from 0) of the alternate marked as the default for printing; -1 if none.
int PrintingAlternate(QPDFObjectHandle alternates) {
    if (!alternates.isArray()) return -1;
    for (int i = 0; i < alternates.getArrayNItems(); ++i) {
        QPDFObjectHandle entry = alternates.getArrayItem(i);
        if (!entry.isDictionary()) continue;
        QPDFObjectHandle flag = entry.getKey("/DefaultForPrinting");
        // The first marked entry wins when several are marked; a flag that is not a boolean counts
        // as unset.
        if (flag.isBool() && flag.getBoolValue()) return i;
    }
    return -1;
}

// Width times height, or -1 when either is not an integer. The fix asks for strictly more pixels,
// so an alternate of 10 by 10 (100) beats a base image of unknown size (-1), but not one that also
// has 100.
long long Pixels(QPDFObjectHandle dict) {
    QPDFObjectHandle w = dict.getKey("/Width"), h = dict.getKey("/Height");
    if (!w.isInteger() || !h.isInteger()) return -1;
    return w.getIntValue() * h.getIntValue();
}

// The check and the fix differ in their second column: withKept chooses between them, and the
// argument for the other one is ignored. The names must be those in the log configuration of the
// calling class.
void LogValues(GOVisitorBase& visitor, long alternates, bool printing, long kept, bool withKept) {
    GrNamedValues values;
    GrSetNamedValue(values, "Alternates", GrValue(alternates));
    if (withKept)
        GrSetNamedValue(values, "KeptAlternate", GrValue(kept));
    else
        GrSetNamedValue(values, "PrintingAlternate", GrValue(printing));
    visitor.LogCurrentObject(values);
}
}  // namespace

bool GOVHasImageAlternates(const GOImageXObject& image, bool everyImage) {
    QPDFObjectHandle alternates = image.GetImageDict().getKey("/Alternates");
    // An empty array offers no other picture, so it does not count even with everyImage on.
    if (!alternates.isArray() || alternates.getArrayNItems() == 0) return false;
    return everyImage || PrintingAlternate(alternates) >= 0;
}

bool GOVPageMayDrawImageAlternates(const GOPage& page) {
    // The images of everything the page's content can draw from (GOVExtGStateWalk), and, for
    // appearances without resources of their own, of the interactive form's default resources.
    try {
        bool found = false;
        GOVExtGStateWalk walk([](const std::string&, QPDFObjectHandle) {},
                              [&found](QPDFObjectHandle image) {
                                  // Coarser than GOVHasImageAlternates on purpose of order: an
                                  // entry that is empty or no array counts too, so this test
                                  // cannot rule out an image which the finer one would accept.
                                  if (!image.getDict().getKey("/Alternates").isNull()) found = true;
                              });
        QPDFObjectHandle dict = page.GetPageDict().GetHandle();
        walk.Page(dict);
        // Appearances belong to annotations, so the form's default resources matter only on a page
        // that has some.
        if (dict.isDictionary() && dict.getKey("/Annots").isArray())
            if (QPDF* owner = dict.getOwningQPDF()) walk.Resources(owner->getRoot().getKey("/AcroForm").getKey("/DR"));
        // Doubt counts as yes. SeesNoContentOn negates this result, so a false after a walk that
        // was cut short could declare a page free of such images when it has one. An exception
        // gives true for the same reason.
        return found || walk.Truncated() || !dict.isDictionary();
    } catch (const std::exception&) {
        return true;
    }
}

const GOImageXObject* GOVImageWithAlternates(const GOContentObject& object, bool everyImage) {
    // Most objects are no image XObject: told by their class bits, without casting.
    if (!object.GetObjectType().Intersects(GOImageXObject::GetClassType())) return nullptr;
    auto* image = dynamic_cast<const GOImageXObject*>(&object);
    return image && GOVHasImageAlternates(*image, everyImage) ? image : nullptr;
}

// GOVCheckImageAlternates ----------------------------------------------------------------------

GOVCheckImageAlternates::GOVCheckImageAlternates(bool everyImage)
    : GOVImageAlternatesVisitor(kGOVActionCheckImageAlternates, kStrTitleCheckImageAlternates, everyImage) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckImageAlternates, kStrImageAlternates, "Alternates", "PrintingAlternate")

void GOVCheckImageAlternates::Visit(GOContentObject& object) {
    const GOImageXObject* image = ImageWithAlternates(object);
    if (!image) return;
    QPDFObjectHandle alternates = image->GetImageDict().getKey("/Alternates");
    // With fEveryImage off the image got here only because an alternate is marked for printing, so
    // the second value is then true in each entry; it tells images apart only with the option on.
    LogValues(*this, long(alternates.getArrayNItems()), PrintingAlternate(alternates) >= 0, 0, false);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckImageAlternates, GOVField<&GOVCheckImageAlternates::fEveryImage>(1, nullptr))

// GOVSelectImageAlternates ---------------------------------------------------------------------

GOVSelectImageAlternates::GOVSelectImageAlternates(bool everyImage)
    : GOVImageAlternatesVisitor(kGOVActionSelectImageAlternates, kStrTitleSelectImageAlternates, everyImage) {}

bool GOVSelectImageAlternates::Select(GOContentObject& object) {
    return ImageWithAlternates(object) != nullptr;
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectImageAlternates, GOVField<&GOVSelectImageAlternates::fEveryImage>(1, nullptr))

// GOVChangeRemoveAlternates --------------------------------------------------------------------

GOVChangeRemoveAlternates::GOVChangeRemoveAlternates(long keep)
    : GOVDefaultChange(kGOVActionChangeRemoveAlternates, 1, kStrTitleChangeRemoveAlternates, kGOVFixFindings),
      fKeep(keep) {}

// Object numbers identify a stream only within one document, so entries left from an earlier run
// could make this one pass over images it has not handled.
void GOVChangeRemoveAlternates::StartProcessing() {
    fDone.clear();
    fFailure = nullptr;
}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeRemoveAlternates, kStrImageAlternatesRemoved, "Alternates", "KeptAlternate")

void GOVChangeRemoveAlternates::Visit(GOContentObject& object) {
    auto* image = dynamic_cast<GOImageXObject*>(&object);
    if (!image) return;
    QPDFObjectHandle stream = image->GetStream();
    // An image placed five times is visited five times but is one stream. Without this test, a
    // stream that failed and kept its /Alternates would be logged as a failure at each placement.
    if (!fDone.insert(stream.getObjGen()).second) return;
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle alternates = dict.getKey("/Alternates");
    // Any other value goes on, even one that is not an array: the list is then empty, kept stays
    // 0, and the entry is simply removed.
    if (alternates.isNull()) return;
    std::vector<QPDFObjectHandle> images = AlternateImages(alternates);
    // 0 keeps the base image, n the n-th alternate.
    long kept = 0;
    if (fKeep == kKeepPrinting) {
        // Turns a position from 0 into one from 1: the third alternate (2) gives 3, and no marked
        // alternate (-1) gives 0, the base image.
        kept = PrintingAlternate(alternates) + 1;
    } else if (fKeep == kKeepLargest) {
        // The base image sets the mark to beat, and ties keep the earlier picture: with a base of
        // 100 by 100 and two alternates of 200 by 200, the first alternate is kept (1).
        long long most = Pixels(dict);
        for (size_t i = 0; i < images.size(); ++i) {
            if (images[i].isNull()) continue;
            const long long pixels = Pixels(images[i].getDict());
            if (pixels > most) {
                most = pixels;
                kept = long(i) + 1;
            }
        }
    }
    try {
        if (kept > 0) {
            QPDFObjectHandle alternate = images[size_t(kept - 1)];
            // Only kKeepPrinting can lead here, as the search for the largest skips null entries.
            // The test comes before the first change to the dictionary, so the image is untouched.
            if (alternate.isNull()) {
                GrNamedValues values;
                GrSetNamedValue(values, "Reason", GrValue(GString("the alternate is not an image")));
                GOVLogFixFailure(*this, fFailure, kStrImageAlternatesNotRemoved, values);
                return;
            }
            QPDFObjectHandle from = alternate.getDict();
            // Fetched before the next loop, which removes /SMask from the dictionary along with
            // the rest.
            QPDFObjectHandle softMask = dict.getKey("/SMask");
            // Entries such as /ColorSpace or /Decode describe the base image's samples and would
            // misdescribe the alternate's data if they stayed.
            for (const std::string& key : dict.getKeys())
                if (key != "/Type" && key != "/Subtype" && key != "/Length") dict.removeKey(key);
            // The filter entries are handed over together with the data below. A nested
            // /Alternates is left out, or the image would end up with alternates again.
            for (const std::string& key : from.getKeys())
                if (key != "/Length" && key != "/Filter" && key != "/DecodeParms" && key != "/Alternates")
                    dict.replaceKey(key, from.getKey(key));
            if (!softMask.isNull() && !dict.hasKey("/SMask")) dict.replaceKey("/SMask", softMask);
            dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
            // The alternate's data as stored, with its filters.
            stream.replaceStreamData(alternate.getRawStreamData(), from.getKey("/Filter"), from.getKey("/DecodeParms"));
        } else {
            dict.removeKey("/Alternates");
        }
        GADoc::FromQPDF(stream.getOwningQPDF()).SetDirty();
    } catch (const std::exception& e) {
        GrNamedValues values;
        GrSetNamedValue(values, "Reason", GrValue(GString(e.what())));
        GOVLogFixFailure(*this, fFailure, kStrImageAlternatesNotRemoved, values);
        return;
    }
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    LogValues(*this, long(images.size()), false, kept, true);
}

// The option is stored as a plain number, so the values of KeepAlternateType must keep their
// meaning. A number other than 1 or 2 acts like kKeepBase.
GOV_DEFINE_SETTINGS_TABLE(GOVChangeRemoveAlternates, GOVField<&GOVChangeRemoveAlternates::fKeep>(1, nullptr))
