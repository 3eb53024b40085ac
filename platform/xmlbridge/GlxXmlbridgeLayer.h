#pragma once

// Start of the XML support library.
class GlxXmlbridgeLayer {
public:
    // Prepares libxml2 for use from several threads (the parser's global tables are set up
    // once, before any thread parses). Safe to call more than once.
    static void InitializeMultiThreading();
    // Counted start and stop of the library; the first start prepares libxml2. Unbalanced
    // stops do nothing.
    static bool Initialize();
    static void Finalize();
    static int GetStartCount();
};
