#pragma once
#include <gtest/gtest.h>

#include "GString.h"

// The settings probes of these tests share four stored fields (flag, count, ratio, text):
// one set of values for them, and the check that a loaded probe holds them.
template <class Probe>
void SetProbeFields(Probe& probe) {
    probe.flag = false;
    probe.count = 17;
    probe.ratio = 0.25;
    probe.text = GString("Ünïcode");
}

template <class Probe>
void ExpectProbeFields(const Probe& probe) {
    EXPECT_FALSE(probe.flag);
    EXPECT_EQ(probe.count, 17);
    EXPECT_DOUBLE_EQ(probe.ratio, 0.25);
    EXPECT_EQ(probe.text, GString("Ünïcode"));
}
