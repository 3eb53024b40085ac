#pragma once

// Registers the items that check the document as a whole: dates, encoding, compression,
// security permissions, document flags and layers (once).
void GpetRegisterDocumentPropertyItems();
