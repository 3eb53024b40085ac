#include "GlxXmlbridgeLayer.h"

#include <libxml/parser.h>

namespace {
int gStarts = 0;
}

void GlxXmlbridgeLayer::InitializeMultiThreading() {
    xmlInitParser();
}

bool GlxXmlbridgeLayer::Initialize() {
    if (gStarts++ == 0) xmlInitParser();
    return true;
}

void GlxXmlbridgeLayer::Finalize() {
    // libxml2's global state stays: other users in the process may still parse.
    if (gStarts > 0) --gStarts;
}

int GlxXmlbridgeLayer::GetStartCount() {
    return gStarts;
}
