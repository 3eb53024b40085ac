#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include "GSystemLibrary.h"

// The GnuTLS functions qpdf's crypto provider calls. Only the worker links these: it holds
// qpdf's static library, so GnuTLS (and the eight libraries it pulls in) is loaded at the first
// digest, cipher or random number qpdf asks for (an encrypted document, a rewritten file's
// identifier) instead of at every process start. Programs that link qpdf's shared library
// get GnuTLS from it and must not link this file.
GSYS_FORWARD(GGnuTLSLibrary(), int, gnutls_cipher_init,
             (gnutls_cipher_hd_t * handle, gnutls_cipher_algorithm_t cipher, const gnutls_datum_t* key,
              const gnutls_datum_t* iv),
             (handle, cipher, key, iv))
GSYS_FORWARD(GGnuTLSLibrary(), int, gnutls_cipher_encrypt2,
             (gnutls_cipher_hd_t handle, const void* ptext, size_t ptext_len, void* ctext, size_t ctext_len),
             (handle, ptext, ptext_len, ctext, ctext_len))
GSYS_FORWARD(GGnuTLSLibrary(), int, gnutls_cipher_decrypt2,
             (gnutls_cipher_hd_t handle, const void* ctext, size_t ctext_len, void* ptext, size_t ptext_len),
             (handle, ctext, ctext_len, ptext, ptext_len))
GSYS_FORWARD(GGnuTLSLibrary(), void, gnutls_cipher_deinit, (gnutls_cipher_hd_t handle), (handle))
GSYS_FORWARD(GGnuTLSLibrary(), size_t, gnutls_cipher_get_key_size, (gnutls_cipher_algorithm_t algorithm),
             (algorithm))
GSYS_FORWARD(GGnuTLSLibrary(), int, gnutls_hash_init, (gnutls_hash_hd_t * dig, gnutls_digest_algorithm_t algorithm),
             (dig, algorithm))
GSYS_FORWARD(GGnuTLSLibrary(), int, gnutls_hash, (gnutls_hash_hd_t handle, const void* text, size_t textlen),
             (handle, text, textlen))
GSYS_FORWARD(GGnuTLSLibrary(), void, gnutls_hash_deinit, (gnutls_hash_hd_t handle, void* digest), (handle, digest))
GSYS_FORWARD(GGnuTLSLibrary(), int, gnutls_rnd, (gnutls_rnd_level_t level, void* data, size_t len),
             (level, data, len))
GSYS_FORWARD(GGnuTLSLibrary(), const char*, gnutls_strerror, (int error), (error))
