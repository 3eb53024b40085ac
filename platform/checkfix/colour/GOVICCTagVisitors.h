#pragma once
#include <memory>
#include <map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GCICCProfile.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"

class GOColorSpaceResource;
class GOElement;
class GOImageXObject;
class GrRecordConfiguration;

// ICC tags: the ICC-based spaces that selected objects paint with (fill, stroke, image
// samples; also as the base of an Indexed space).

// Reports ICC tags of the selected objects, by CheckType:
//   0 tags that are damaged: the profile cannot be read, or its colour space does not fit
//     the space's number of components;
//   1 tags of the reference profile's colour space whose profile is not the reference
//     profile (byte for byte); without a reference profile nothing is reported;
//   2 every ICC tag.
// Each finding logs "ICCProfile", the description of the tag's profile (empty when none).
class GOVCheckICCTag : public GOVContentCheck {
public:
    enum CheckType : long { kDamaged = 0, kNotReference = 1, kAnyTag = 2 };

    GOVCheckICCTag(CheckType type = kAnyTag, const GCICCProfileRef& profile = nullptr);
    GOV_DECLARE_CLONE(GOVCheckICCTag)

    CheckType GetCheckType() const { return fType; }
    const GCICCProfileRef& GetProfile() const { return fProfile; }
    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    CheckType fType;
    GCICCProfileRef fProfile;
    GBuffer fProfileData;  // the reference profile's bytes
};

// Replaces the ICC tag of selected objects by the device (or Lab) space the tag's profile
// describes colours in; the colour values stay, and an Indexed space over a tag becomes the
// same Indexed space over that device space. Images and shadings change their /ColorSpace
// entry, inline images their CS entry. Logs "ColorSpace" (old and new space) per changed
// object; tags it cannot change are logged as fix failures. State 1 removes every
// selected tag; state 3 removes the tags of objects whose profile is the output intent's (the
// selection before it chooses them), whose device colour then means the same colour; state 2,
// which the standards run on tags whose profile differs from the output intent's, leaves them
// as they are: removing those tags would change the colour, and the standards allow them.
class GOVChangeRemoveICCTagColor : public GOVFailureLoggingFix<GOVDefaultChange> {
public:
    enum State : long { kRemove = 1, kKeepDifferingFromIntent = 2, kRemoveEqualToIntent = 3 };
    explicit GOVChangeRemoveICCTagColor(State state = kRemove);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeRemoveICCTagColor)

    State GetState() const { return fState; }
    void Visit(GOContentObject& object) override;
    // State 2 changes nothing, and no state changes a document without ICC-based spaces.
    bool ChangesNothingIn(GODocument& document) const override;

private:
    // State 2 leaves every tag as it is.
    bool RemovesTags() const { return fState == kRemove || fState == kRemoveEqualToIntent; }

    State fState;
    // Image streams and shadings already changed, with their new space (later uses of them take it).
    std::map<QPDFObjGen, std::shared_ptr<GOColorSpaceResource>> fDoneImages;
};

// Tags the selected objects' ICC-tagged colour of one colour space (set by CreateColorSpace:
// 0 grey, 1 RGB, 2 CMYK, 5 Lab, as the tag's profile or, for a damaged tag, its number of
// components says) with a new profile; the colour values stay. With compareWithReference
// only tags whose profile differs from the new one change; otherwise every tag of the space
// does (damaged ones included). Without a profile nothing changes. Logs "ColorSpace" per
// changed object, and tags it cannot change as the removal does. State 1 changes; other states leave the objects as
// they are.
class GOVChangeICCTagColor : public GOVDefaultChange {
public:
    enum State : long { kChange = 1 };
    GOVChangeICCTagColor(bool compareWithReference = true, State state = kChange);
    GOV_DECLARE_CLONE(GOVChangeICCTagColor)

    void CreateColorSpace(const GCICCProfileRef& profile, long colorSpaceType);
    bool GetCompareWithReference() const { return fCompare; }
    long GetColorSpaceType() const { return fSpaceType; }
    const GCICCProfileRef& GetProfile() const { return fProfile; }
    void LogConfiguration() override;
    void StartProcessing() override { fFailure = nullptr; }
    void Visit(GOContentObject& object) override;

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    bool Concerns(const GOColorSpaceResource& space) const;

    bool fCompare;
    State fState;
    long fSpaceType = -1;
    GCICCProfileRef fProfile;
    GBuffer fProfileData;
    std::shared_ptr<GOColorSpaceResource> fSpace;
    GrRecordConfiguration* fFailure = nullptr;
    // Image streams and shadings already changed, with their new space (later uses of them take it).
    std::map<QPDFObjGen, std::shared_ptr<GOColorSpaceResource>> fDoneImages;
};
