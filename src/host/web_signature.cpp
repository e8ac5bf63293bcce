/*
 * Signs text with HMAC-SHA256 under a key settled once per process, compares such signatures and
 * draws random ids. Signing fetches the key first, and a failure in drawing the key, signing or
 * drawing an id comes back as an empty string. The comparison refuses empty strings, so two failed
 * signatures never count as a match.
 */
#include "host/web_signature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <mutex>

#include "host/web_page_store.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

std::string Hex(const unsigned char* bytes, size_t count) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // High half first: the byte 0xA7 becomes "a7".
    for (size_t i = 0; i < count; ++i) {
        hex.push_back(kHex[bytes[i] >> 4]);
        hex.push_back(kHex[bytes[i] & 15]);
    }
    return hex;
}

const std::string& ServerSecret() {
    static std::string secret;
    static std::once_flag once;
    // Concurrent first callers wait here. A failed draw is not retried, so the secret then stays
    // empty.
    std::call_once(once, [] {
        const std::string set = text16::ToUtf8(shProfileString(u"web", u"ServerSecret", u""));
        if (set.size() >= 16) {
            secret = set;
            return;
        }
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) return;
        secret.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
    });
    return secret;
}

}  // namespace

std::string WebSignature(std::initializer_list<std::string_view> parts) {
    const std::string& key = ServerSecret();
    if (key.empty()) return std::string();
    std::string data;
    bool first = true;
    for (std::string_view p : parts) {
        // The separator keeps {"ab", "c"} and {"a", "bc"} apart.
        if (!first) data.push_back('\n');
        data.append(p);
        first = false;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
             data.size(), mac, &length) == nullptr)
        return std::string();
    return Hex(mac, length);
}

bool SameWebSignature(const std::string& a, const std::string& b) {
    // Sizes must match first, because CRYPTO_memcmp reads a.size() bytes from both.
    return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string NewWebPageId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::string();
    return Hex(bytes, sizeof bytes);
}
