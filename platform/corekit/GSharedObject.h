#pragma once
#include <memory>

// An object shared by reference count between its holders; the last holder releases it.
template <class T>
using GSharedObject = std::shared_ptr<T>;
