#include "GlxTreeSupport.h"

#include <cstring>

namespace {
bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

GBuffer GlxTreeSupport::ReadTextUTF8(const xmlNode* node, bool trim) {
    if (!node) return GBuffer();
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    if (content) xmlFree(content);
    if (trim) {
        size_t b = 0, e = text.size();
        while (b < e && IsXmlSpace(text[b])) ++b;
        while (e > b && IsXmlSpace(text[e - 1])) --e;
        text = text.substr(b, e - b);
    }
    return GBuffer(std::move(text));
}

GString GlxTreeSupport::ReadText(const xmlNode* node, bool trim) {
    return GString(ReadTextUTF8(node, trim).Str());
}

GString GlxTreeSupport::GetAttribute(const xmlNode* element, const char* localName) {
    if (!element || element->type != XML_ELEMENT_NODE) return GString();
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        if (a->name && std::strcmp(reinterpret_cast<const char*>(a->name), localName) == 0)
            return ReadText(reinterpret_cast<const xmlNode*>(a), false);
    }
    return GString();
}

bool GlxTreeSupport::HasAttribute(const xmlNode* element, const char* localName) {
    if (!element || element->type != XML_ELEMENT_NODE) return false;
    for (const xmlAttr* a = element->properties; a; a = a->next)
        if (a->name && std::strcmp(reinterpret_cast<const char*>(a->name), localName) == 0) return true;
    return false;
}

bool GlxTreeSupport::IsElement(const xmlNode* node, const char* localName) {
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

xmlNode* GlxTreeSupport::FindChildElement(const xmlNode* parent, const char* localName) {
    if (!parent) return nullptr;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (IsElement(c, localName)) return c;
    return nullptr;
}
