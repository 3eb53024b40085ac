#include <memory>
#include <string>

#include <qpdf/QPDFCryptoProvider.hh>

#include "GQPDFWorkerCrypto.h"

// The worker's crypto provider (GQPDFWorkerCrypto) made qpdf's default. qpdf's own GnuTLS
// provider stays registered under its name but is never made: GnuTLS is not loaded.

// qpdf defines these two in its library for its own providers only.
template <typename T>
void QPDFCryptoProvider::registerImpl(std::string const& name) {
    getInstance().registerImpl_internal<T>(name);
}
template <typename T>
void QPDFCryptoProvider::registerImpl_internal(std::string const& name) {
    m->providers[name] = std::make_shared<T>;
}

namespace {
const bool gInstalled = [] {
    QPDFCryptoProvider::registerImpl<GQPDFWorkerCrypto>("tarvex");
    QPDFCryptoProvider::setDefaultProvider("tarvex");
    return true;
}();
}  // namespace
