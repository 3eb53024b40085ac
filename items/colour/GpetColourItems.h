#pragma once

// Registers the colour items (colour-space types, RGB, impure grey) with the item manager
// (the first call; later calls do nothing). The engine start calls it.
void GpetRegisterColourItems();
