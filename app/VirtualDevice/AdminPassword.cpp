/*
 * Keeps the administrator password digest of the virtual devices in one process-wide string
 * guarded by a mutex. Digest fills it lazily, from the environment or from a new random password,
 * and Set replaces it. DigestOf and RandomHex both turn bytes into upper-case hexadecimal through
 * Hex.
 */
#include <app/VirtualDevice/AdminPassword.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace VirtualDevice {

static std::mutex gMutex;
static JString gDigest;

static JString Hex(const unsigned char* bytes, size_t count)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // Each byte gives two digits, high half first: 0x3A becomes "3A".
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return JString(std::move(text));
}

void AdminPassword::Set(const JString& digest)
{
    std::lock_guard lock(gMutex);
    gDigest = digest;
}

JString AdminPassword::Digest()
{
    std::lock_guard lock(gMutex);
    // After an empty digest is set, the next call derives one again.
    if (!gDigest.IsEmpty())
        return gDigest;
    const char* configured = std::getenv(EnvironmentVariable);
    if (configured && *configured) {
        gDigest = DigestOf(configured);
        return gDigest;
    }
    // Eight random bytes give a 16-digit password; it is printed only here, since only its digest
    // is kept.
    JString password = RandomHex(8);
    if (password.IsEmpty())
        return password;
    gDigest = DigestOf(password);
    std::fprintf(stderr, "Initial administrator password of the virtual devices (user admin): %s\n",
                 password.Data());
    std::fflush(stderr);
    return gDigest;
}

JString AdminPassword::DigestOf(const JString& password)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(password.Data(), size_t(password.ByteCount()), digest, &length, EVP_md5(), nullptr))
        return JString();
    return Hex(digest, length);
}

JString AdminPassword::RandomHex(int bytes)
{
    std::vector<unsigned char> random(size_t(bytes > 0 ? bytes : 0));
    if (random.empty() || RAND_bytes(random.data(), bytes) != 1)
        return JString();
    return Hex(random.data(), random.size());
}

} // namespace VirtualDevice
