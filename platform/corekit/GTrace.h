#pragma once
#include <memory>

#include "GNonCopyable.h"
#include "GStream.h"
#include "GString.h"

// The process's trace: diagnostic text of the libraries. The default trace discards it;
// a job routes it into its task log by installing a trace over its own stream.
class GTrace : GNonCopyable {
public:
    // stream: owned; null gives a trace that discards everything.
    explicit GTrace(GOutStream* stream = nullptr) : fStream(stream) {}
    virtual ~GTrace() = default;
    virtual void Write(const GString& text);
    void WriteLine(const GString& text) { Write(text + GString("\n")); }
    GOutStream* GetStream() const { return fStream.get(); }

    // The installed trace (a default one is made on first use). SetInstance takes
    // ownership and deletes the previous trace.
    static GTrace& GetInstance();
    static void SetInstance(GTrace* trace);

private:
    std::unique_ptr<GOutStream> fStream;
};
