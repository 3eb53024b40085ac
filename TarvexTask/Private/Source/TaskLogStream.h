#pragma once
#include "GStream.h"

class TW_TTask;

// A stream into the task log: what the engine and the libraries write to the base
// framework's trace reaches the host's task log.
class TaskLogStream : public GOutStream {
public:
    explicit TaskLogStream(TW_TTask& task) : fTask(task) {}
    ~TaskLogStream() override = default;
    size_t Write(const GBuffer& data) override;
    size_t Write(const void* data, size_t size) override;
    using GOutStream::Write;

private:
    TW_TTask& fTask;
};
