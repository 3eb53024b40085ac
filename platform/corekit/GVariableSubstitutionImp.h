#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "GString.h"

// Replaces folders in path texts by variables ("%Name%") and back, so that a stored path
// stays valid when the folder lies elsewhere in another installation. The path-name types
// name the special paths whose folders are substituted; -1 names none, and kinds of stored
// paths add their own folders in a derived class.
class GVariableSubstitutionImp {
public:
    explicit GVariableSubstitutionImp(int32_t pathNameTypes);
    virtual ~GVariableSubstitutionImp() = default;

    // Every occurrence of a known folder's text replaced by its variable.
    virtual GString ToVariables(const GString& text) const;
    // Every variable replaced by its folder's text.
    virtual GString FromVariables(const GString& text) const;

    int32_t GetPathNameTypes() const { return fPathNameTypes; }

protected:
    // variable: the name with its percent signs; folder: the text it stands for.
    void AddVariable(const GString& variable, const GString& folder);

private:
    int32_t fPathNameTypes;
    std::vector<std::pair<GString, GString>> fVariables;
};
