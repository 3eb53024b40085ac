#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "TW_TTask.h"

// A task whose run operation is given by the test.
class ScriptedTask : public TW_TTask {
public:
    explicit ScriptedTask(std::function<uint32_t(ScriptedTask&)> body) : fBody(std::move(body)) {}
    uint32_t Run(const AT_TTicket&) override { return fBody(*this); }

private:
    std::function<uint32_t(ScriptedTask&)> fBody;
};
