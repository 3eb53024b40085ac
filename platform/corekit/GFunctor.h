#pragma once
#include <memory>

// A process-wide slot for one callback object of a given class: a host installs its
// callback and the libraries ask for it where they would call back. The slot owns the
// object; setting none removes it.
template <class T>
class GFunctor {
public:
    static T* GetFunctor() { return Slot().get(); }
    static void SetFunctor(T* callback) { Slot().reset(callback); }

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> slot;
        return slot;
    }
};
