#pragma once

// Registers the page items (category 102) with the item manager (once).
void GpetRegisterPageItems();
