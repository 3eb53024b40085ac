#pragma once
#include <libxml/tree.h>

#include "GString.h"

// Helpers for reading libxml2 trees.
class GlxTreeSupport {
public:
    // The text content of a node: for an element the concatenated text and CDATA of all its
    // descendants, for an attribute its value, for a text node its text. With trim, white
    // space at both ends is removed. A null node gives the empty text.
    static GString ReadText(const xmlNode* node, bool trim);
    // The same as UTF-8 bytes.
    static GBuffer ReadTextUTF8(const xmlNode* node, bool trim);
    // The value of an attribute in any namespace (null name: none); empty when absent.
    static GString GetAttribute(const xmlNode* element, const char* localName);
    static bool HasAttribute(const xmlNode* element, const char* localName);
    // The first child element of that local name, or null.
    static xmlNode* FindChildElement(const xmlNode* parent, const char* localName);
    // Whether the node is an element of that local name.
    static bool IsElement(const xmlNode* node, const char* localName);
};
