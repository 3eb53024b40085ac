#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The readers of outside input that are ours, each as a function of raw bytes. A target
// returns normally for any input: errors must arrive as the system's own exceptions
// (GException, QX_EException), which the target catches; anything else (a foreign
// exception, a crash, a hang) is a finding.
struct FuzzTarget {
    const char* name;
    void (*run)(const uint8_t* data, size_t size);
};

const std::vector<FuzzTarget>& FuzzTargets();
const FuzzTarget* FindFuzzTarget(const std::string& name);
// Starts what the targets need (layers, resource folders); harmless when repeated.
void StartFuzzTargets();
