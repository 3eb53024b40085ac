#pragma once

// Registers the item classes of the document, font and image items with the item manager
// (the first call; later calls do nothing). The engine start calls it.
void GpetRegisterDocumentItems();
