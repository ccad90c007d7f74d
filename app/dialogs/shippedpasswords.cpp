#include "passwordstore.h"

namespace tavro {

// Salted hashes of the delivered passwords of levels 1 and 2, in the form tavro-password writes.
std::string_view ShippedPasswordEntries() {
    // clang-format off
    return "Level1=pbkdf2-sha256$100000$WYoDICQCVg7jqLqZqSe5vw==$REvxRqVqhQFnxL1jOZdA/y0EU2+df6UF10PKEncp6C4=\n"
           "Level2=pbkdf2-sha256$100000$CCrd0Khjj+KyuYExUbKoZg==$fbEbbPxk3+ki2WiaYraglJ4iDHkTRvQ4Yy/QeAeyZjU=\n";
    // clang-format on
}

} // namespace tavro
