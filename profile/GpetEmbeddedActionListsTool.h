#pragma once
#include "GContainers.h"
#include "GPathName.h"
#include "GString.h"
#include "GSubject.h"

class GmProfile;

// The view of one action-list section of a profile: lists, enables, reorders, deletes,
// exports, inserts and replaces the section's lists, manages the variable that decides a
// list's enabled flag, checks whether a list may be placed in the section and validates all
// enabled lists together. Observers are told of every change.
//
// Kinds are placement kinds: 0 the "Changes" section (0), 1 the "Checks" section (1), 2 the
// restricting lists (2).
class GpetEmbeddedActionListsTool : public GSubject {
public:
    enum Validation : long { kInvalid = 0, kNotValidated = 1, kValid = 2 };

    // Read-only form.
    GpetEmbeddedActionListsTool(long kind, const GmProfile* profile);
    // Editable form: the profile is read and written.
    GpetEmbeddedActionListsTool(long kind, GmProfile* profile);
    ~GpetEmbeddedActionListsTool() override;

    static long SectionOfKind(long kind);
    long GetSection() const { return fSection; }
    const GmProfile* GetSourceProfile() const { return fProfile; }
    GmProfile* GetEditableProfile() const { return fEditableProfile; }

    const GTable<GString>& GetNames();
    const GTable<bool>& GetEnabling();
    GTable<long>* GetRestrictions() const;
    GTable<long>* GetListsWithRestriction(long restriction) const;

    void EnableList(long index, bool enabled);
    void MoveListUp(long index);
    void MoveListDown(long index);
    void DeleteList(long index);
    void AppendList(const GPathName& path, long restriction);
    // The placement code; 0 when the list was replaced.
    long ReplaceList(long index, const GPathName& path);
    void ExportList(long index, const GPathName& destination);
    // 1 when the file is no valid action list, else the placement code for the tool's kind.
    long CheckPlacement(const GPathName& path) const;
    // Whether all enabled lists of the section, taken together, are valid.
    bool Validate(GString& message);

    GString GetEnabledVariable(long index) const;
    bool FindEnabledVariable(long index, GString& name) const;
    bool AnyListHasEnabledVariable() const;
    void SetEnabledVariable(long index, const GString& name);
    void ReplaceRestriction(long oldId, long newId);
    void Invalidate();

private:
    long Count() const;
    void Changed();
    // Swaps the list with the nearest one in the direction of the step (-1 up, 1 down) that
    // has the same restriction; nothing when there is none.
    void MoveList(long index, long step);

    const GmProfile* fProfile;
    GmProfile* fEditableProfile;
    long fKind;
    long fSection;
    GTable<GString> fNames;
    GTable<bool> fEnabling;
    bool fEnablingCached = false;
    long fValidation = kNotValidated;
    GString fMessage;
};
