#include "GlxParseSupport.h"

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

namespace {
constexpr int kSafeOptions = XML_PARSE_NOENT | XML_PARSE_NONET;

// Refuses every external entity, DTD or schema that a document asks for.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// Installs the refusing loader for one parse and puts the previous one back.
class ExternalEntityGuard {
public:
    ExternalEntityGuard() : fPrevious(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(RefuseExternalEntity); }
    ~ExternalEntityGuard() { xmlSetExternalEntityLoader(fPrevious); }
private:
    xmlExternalEntityLoader fPrevious;
};
}

xmlDocPtr GlxParseSupport::ParseFileSafely(const GPathName& path)
{
    // The file is read here rather than by libxml2, whose file opening goes through the
    // entity loader that the parse refuses.
    std::ifstream in(path.Path(), std::ios::binary);
    if (!in) {
        xmlResetLastError();
        return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    return ParseMemorySafely(bytes.data(), bytes.size());
}

xmlDocPtr GlxParseSupport::ParseMemorySafely(const char* data, size_t size)
{
    if (size > static_cast<size_t>(INT_MAX)) return nullptr;
    ExternalEntityGuard guard;
    return xmlReadMemory(data, static_cast<int>(size), nullptr, nullptr, kSafeOptions);
}
