/*
 * Makes random hex and passwords, SHA-256 digests and salted password hashes with OpenSSL.
 * hashPassword draws a salt, runs derive and packs rounds, salt and hash into one string;
 * verifyPassword unpacks such a string and runs derive again with the stored salt and rounds. A
 * malformed stored string gives false, while an OpenSSL call that reports failure throws.
 */
#include "devserver/detail/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace dusklane::devserver {

namespace {

constexpr std::size_t kSaltBytes = 16;
// A stored hash must have this length to verify, so changing it makes existing ones fail.
constexpr std::size_t kHashBytes = 32;

std::string toHex(const unsigned char* data, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0xF];
    }
    return out;
}

// Takes letters in lower case only, as toHex writes them. On false, out may hold the bytes decoded
// so far.
bool fromHex(std::string_view hex, std::vector<unsigned char>& out)
{
    if (hex.size() % 2 != 0)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]);
        const int lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

std::vector<unsigned char> randomBytes(std::size_t n)
{
    std::vector<unsigned char> buf(n);
    if (RAND_bytes(buf.data(), static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes");
    return buf;
}

std::vector<unsigned char> derive(std::string_view password, const std::vector<unsigned char>& salt, int rounds)
{
    std::vector<unsigned char> out(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), rounds, EVP_sha256(), static_cast<int>(out.size()),
                          out.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

} // namespace

std::string randomHex(std::size_t bytes)
{
    const auto buf = randomBytes(bytes);
    return toHex(buf.data(), buf.size());
}

std::string sha256Hex(std::string_view data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(md, len);
}

std::string randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr std::size_t n = sizeof(alphabet) - 1;
    std::string out;
    while (out.size() < 16) {
        for (unsigned char b : randomBytes(32)) {
            // The 56 characters do not divide 256 evenly: bytes from 224 up are dropped so that
            // each character matches exactly 4 byte values. Without this the first 32 characters
            // would come up more often.
            if (b < 256 - (256 % n) && out.size() < 16)
                out += alphabet[b % n];
        }
    }
    return out;
}

std::string hashPassword(std::string_view password, int rounds)
{
    const auto salt = randomBytes(kSaltBytes);
    const auto hash = derive(password, salt, rounds);
    return "pbkdf2_sha256$" + std::to_string(rounds) + "$" + toHex(salt.data(), salt.size()) + "$" +
        toHex(hash.data(), hash.size());
}

bool verifyPassword(std::string_view password, std::string_view stored)
{
    constexpr std::string_view prefix = "pbkdf2_sha256$";
    if (stored.substr(0, prefix.size()) != prefix)
        return false;
    stored.remove_prefix(prefix.size());
    const auto d1 = stored.find('$');
    // An npos is passed on as it is; npos + 1 would wrap to 0 and search from the start.
    const auto d2 = d1 == std::string_view::npos ? d1 : stored.find('$', d1 + 1);
    if (d2 == std::string_view::npos)
        return false;
    int rounds = 0;
    for (char c : stored.substr(0, d1)) {
        // Tested before the multiplication: at most 100000000 goes in, so at most 1000000009 comes
        // out, which fits a 32-bit int.
        if (c < '0' || c > '9' || rounds > 100000000)
            return false;
        rounds = rounds * 10 + (c - '0');
    }
    std::vector<unsigned char> salt, expected;
    // An empty rounds field leaves 0, which is refused. The length check keeps the 32-byte
    // comparison within expected.
    if (rounds < 1 || !fromHex(stored.substr(d1 + 1, d2 - d1 - 1), salt) || !fromHex(stored.substr(d2 + 1), expected) ||
        expected.size() != kHashBytes)
        return false;
    const auto actual = derive(password, salt, rounds);
    // Takes the same time wherever the bytes differ, so timing does not tell how much matched.
    return CRYPTO_memcmp(actual.data(), expected.data(), kHashBytes) == 0;
}

} // namespace dusklane::devserver
