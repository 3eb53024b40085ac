#pragma once
#include "GContainers.h"
#include "GOVFamilies.h"

class GODocument;

// Sets the page-box entries of the selected document's /ViewerPreferences: the box a viewer
// shows (ViewArea) and clips to (ViewClip), and the box a printer prints (PrintArea) and
// clips to (PrintClip). Each preference given is set to its box; the others stay as they
// are. The dictionary is made when the catalog has none. Logs "Preference" and "NewValue"
// per entry changed.
class GOVChangeViewerPreferences : public GOVDocumentChange {
public:
    enum ViewerPreference : long { kViewArea = 0, kViewClip = 1, kPrintArea = 2, kPrintClip = 3 };
    enum PageBox : long { kMediaBox = 0, kCropBox = 1 };

    // The preferences to set with their boxes (copied); entries of other values are left out.
    explicit GOVChangeViewerPreferences(const GDict<ViewerPreference, PageBox>& preferences = {});
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeViewerPreferences)
    void Visit(GODocument& document) override;
    // It writes the catalog's viewer preferences only.
    bool ChangesNoPageContent() const override { return true; }

    // The box set for a preference, -1 when the visitor leaves it.
    long GetPageBox(long preference) const;
    // The key of a preference ("PrintArea") and the name of a box ("CropBox"); empty for others.
    static const char* PreferenceKey(long preference);
    static const char* PageBoxName(long box);

private:
    long fBoxes[4] = {-1, -1, -1, -1};
};
