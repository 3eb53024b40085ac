#pragma once

// Registers the font type, name, vendor, style and corrupt-font items with the item manager (once).
void GpetRegisterFontItems();
