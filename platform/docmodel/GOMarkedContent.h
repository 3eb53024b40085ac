/*
 * Holds the tag and properties of one marked-content point, set at construction and read through
 * getters.
 */
#pragma once
#include <string>

#include "GOContent.h"

// A marked-content point (MP or DP).
class GOMarkedContentPoint : public GOContentObject {
public:
    GOMarkedContentPoint(const std::string& tag, bool hasProperties, const std::string& propertiesName,
                         QPDFObjectHandle properties)
        : fTag(tag), fHasProperties(hasProperties), fPropertiesName(propertiesName), fProperties(properties) {}
    GO_DECLARE_CONTENT_TYPE(GOMarkedContentPoint, kMarkedContentPoint)
    const std::string& GetTag() const { return fTag; }
    bool HasProperties() const { return fHasProperties; }
    const std::string& GetPropertiesName() const { return fPropertiesName; }
    QPDFObjectHandle GetProperties() const { return fProperties; }

private:
    std::string fTag;
    bool fHasProperties;
    std::string fPropertiesName;
    // A handle shares its object with its copies, so a dictionary changed through GetProperties
    // changes here too.
    mutable QPDFObjectHandle fProperties;
};
