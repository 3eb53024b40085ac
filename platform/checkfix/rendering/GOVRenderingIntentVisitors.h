#pragma once
#include <cstdint>
#include <string>

#include "GBuffer.h"
#include "GOVFamilies.h"
#include "GString.h"
#include "GOVFixFailures.h"

class GOElement;
class GrRecordConfiguration;

// Action ids and message ids of the rendering-intent visitors. Message ids are the action id
// times 1000 plus 1.. (findings) and plus 100 (the title).
enum GOVRenderingIntentActionIDs : long {
    kGOVActionSelectByRenderingIntent = 1581,
    kGOVActionCheckRenderingIntent = 1582,
    kGOVActionChangeRenderingIntent = 1583,
};

enum GOVRenderingIntentStringIDs : int32_t {
    kStrTitleSelectByRenderingIntent = 1581100,
    kStrIntentIsNamed = 1582001,
    kStrIntentIsNotNamed = 1582002,
    kStrIntentNotDefault = 1582003,
    kStrIntentInvalid = 1582004,
    kStrTitleCheckRenderingIntent = 1582100,
    kStrIntentChanged = 1583001,
    kStrIntentNotChanged = 1583002,
    kStrTitleChangeRenderingIntent = 1583100,
};

// Object kinds of the rendering-intent visitors (a mask). The kinds whose colour an intent
// governs: painted paths, text, images (XObjects and inline) and shadings drawn with sh.
// Other bits of a mask are accepted and stand for nothing.
enum GOVIntentObjectKinds : long {
    kGOVIntentPaths = 0x800,
    kGOVIntentTexts = 0x4000,
    kGOVIntentImages = 0x8000,
    kGOVIntentShadings = 0x10000,
    kGOVIntentTextAndPaths = 0x4800,
    kGOVIntentAllObjects = 0x4FFC00,  // every kind above
};

// What the check reports and the selection selects (the mode).
enum GOVIntentMode : long {
    kGOVIntentIsNamed = 6969,     // the object's intent is the named one
    kGOVIntentIsNotNamed = 6970,  // the object's intent is not the named one
    kGOVIntentNotDefault = 6972,  // the object sets an intent other than the named default
    kGOVIntentNotValid = 6973,    // the object's intent is none of the four standard intents
};

// The intent in force for an object: an image's own /Intent, else the graphic state's
// (ri operator or /RI of a graphic state parameter dictionary; RelativeColorimetric when
// none was set). Empty for objects of no kind in the mask.
std::string GOVObjectRenderingIntent(GOContentObject& object, long kinds);
// Whether the intent name is one of AbsoluteColorimetric, RelativeColorimetric,
// Perceptual and Saturation.
bool GOVIsStandardRenderingIntent(const std::string& intent);
// Whether an intent matches the mode against the name.
bool GOVRenderingIntentMatches(const std::string& intent, const std::string& name, long mode);

// Selects the objects of the kinds whose rendering intent matches the mode against the name.
class GOVSelectByRenderingIntent : public GOVContentSelect {
public:
    GOVSelectByRenderingIntent(const GBuffer& name = GBuffer("RelativeColorimetric"), long kinds = kGOVIntentAllObjects,
                               long mode = kGOVIntentIsNamed);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByRenderingIntent)
    long GetKinds() const { return fKinds; }
    const GString& GetName() const { return fName; }
    long GetMode() const { return fMode; }

    bool Select(GOContentObject& object) override;

private:
    long fKinds;
    GString fName;
    long fMode;
};

// Reports the objects of the kinds whose rendering intent matches the mode against the
// name; each finding logs "RenderingIntent", the intent in force.
class GOVCheckRenderingIntent : public GOVContentCheck {
public:
    GOVCheckRenderingIntent(long kinds = kGOVIntentAllObjects, const GBuffer& name = GBuffer("RelativeColorimetric"),
                            long mode = kGOVIntentIsNotNamed);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckRenderingIntent)
    long GetKinds() const { return fKinds; }
    const GString& GetName() const { return fName; }
    long GetMode() const { return fMode; }

    void Visit(GOContentObject& object) override;

private:
    long fKinds;
    GString fName;
    long fMode;
};

// Gives the selected paths, texts, images and shadings the rendering intent of the name:
// the graphic state's intent (written as an ri operator when the content is written back)
// and, for images that carry their own /Intent, that entry (an inline image's dictionary is
// written anew with the content). An empty name clears the intent: the graphic state falls
// back to RelativeColorimetric and images lose their /Intent. Each changed object is logged
// with "RenderingIntent", the intent it had.
class GOVChangeRenderingIntent : public GOVFailureLoggingFix<GOVDefaultChange> {
public:
    explicit GOVChangeRenderingIntent(const GBuffer& name = GBuffer::cEmptyBuffer);
    using GOVDefaultChange::Visit;
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeRenderingIntent)
    const GString& GetName() const { return fName; }

    // The intent name of an intent code: 0 AbsoluteColorimetric, 1 RelativeColorimetric,
    // 2 Perceptual, 3 Saturation; any other code gives RelativeColorimetric.
    static GBuffer TranslateToGBuffer(long code);

    void Visit(GOContentObject& object) override;

private:
    GString fName;
};

void GOVRegisterRenderingIntentActions();
void GOVRegisterRenderingIntentStrings();
