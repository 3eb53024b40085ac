#include "GlxXmlbridgeLayer.h"

#include <libxml/parser.h>

void GlxXmlbridgeLayer::InitializeMultiThreading() { xmlInitParser(); }
