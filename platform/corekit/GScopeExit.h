#pragma once
#include <utility>

// Runs a function when the scope is left, however it is left. What the function raises is
// ignored, since it runs in a destructor, possibly while another exception passes.
template <class F>
class GScopeExit {
public:
    explicit GScopeExit(F f) : fFunction(std::move(f)) {}
    ~GScopeExit() {
        try {
            fFunction();
        } catch (...) {
        }
    }
    GScopeExit(const GScopeExit&) = delete;
    GScopeExit& operator=(const GScopeExit&) = delete;

private:
    F fFunction;
};
