#pragma once
#include <libxml/tree.h>

#include "GPathName.h"

// Parsing of XML that comes from outside the program. Internal entities are substituted;
// external entities and DTDs are never loaded, and nothing is fetched from the network.
class GlxParseSupport {
public:
    // The parsed document (free with xmlFreeDoc), or null when the file is missing or not
    // well-formed; libxml2's last error then says why.
    static xmlDocPtr ParseFileSafely(const GPathName& path);
    static xmlDocPtr ParseMemorySafely(const char* data, size_t size);
};
