/*
 * Seals and opens device passwords with AES-256-GCM through OpenSSL, using one 32-byte key read
 * from the key file or, on the first Protect, made from random bytes and written there. Protect
 * draws a fresh 12-byte nonce per call and stores nonce, ciphertext and 16-byte tag in one buffer;
 * Unprotect splits the buffer at the same offsets and lets the tag check reject a wrong key or
 * altered text. KeyMutex serialises key reads and creation across threads.
 */
#include <app/device/PasswordProtection.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/JFilePath.h>
#include <corekit/ReplaceFile.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace PasswordProtection {

namespace {

constexpr std::string_view Prefix = "enc1:";
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

using Key = std::array<unsigned char, KeySize>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Several devices may save at once; the first one makes the key.
std::mutex KeyMutex;

// Any read failure, or a file of other than 32 bytes, counts as no key.
bool ReadKey(const JString& path, Key& key)
{
    JFile file(path);
    if (!file.Open(JFile::ReadOnly))
        return false;
    JVector<unsigned char> data;
    if (!file.ReadAll(data) || data.Size() != KeySize)
        return false;
    std::copy(data.begin(), data.end(), key.begin());
    return true;
}

bool LoadKey(Key& key, bool create)
{
    std::lock_guard lock(KeyMutex);
    const JString path = KeyFilePath();
    if (ReadKey(path, key))
        return true;
    // A key file that exists but did not read is never replaced, and a call with create false
    // never makes one.
    if (!create || JFile::Exists(path))
        return false;
    if (RAND_bytes(key.data(), KeySize) != 1)
        return false;
    if (!JDirectory::Create(JFilePath::AppConfigLocation(), true))
        return false;
    // The key is reported loaded only when the file write succeeds, so a key that was not saved
    // never seals a password.
    return ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(key.data()), KeySize));
}

std::string Base64Encode(const std::string& bytes)
{
    // Four characters per started group of three bytes: the 33 bytes of a sealed 5-byte password
    // take 44.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    text.resize(std::size_t(written));
    return text;
}

bool Base64Decode(std::string_view text, std::string& bytes)
{
    if (text.size() % 4 != 0)
        return false;
    bytes.assign(3 * (text.size() / 4), '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (written < 0)
        return false;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    // At most two '=' end a valid text: 48 characters ending in "==" decode to 36 counted bytes,
    // 34 of them real.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    bytes.resize(std::size_t(written) - padding);
    return true;
}

} // namespace

JString KeyFilePath()
{
    return JFilePath::AppConfigLocation() + "/DeviceKey";
}

bool IsProtected(const JString& text)
{
    return std::string_view(text.StdString()).substr(0, Prefix.size()) == Prefix;
}

bool Protect(const JString& password, JString& result)
{
    if (password.StdString().empty()) {
        result = JString();
        return true;
    }
    Key key;
    if (!LoadKey(key, true))
        return false;
    const std::string& plain = password.StdString();
    // GCM adds no padding, so the ciphertext is as long as the password: 12 + 5 + 16 = 33 bytes
    // for five characters.
    std::string sealed(NonceSize + plain.size() + TagSize, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    auto* cipher = nonce + NonceSize;
    if (RAND_bytes(nonce, NonceSize) != 1)
        return false;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int final = 0;
    // Final writes nothing more for GCM; the tag is stored right after the ciphertext, at offset
    // 12 plus the password length.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), cipher, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipher + length, &final) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + plain.size()) != 1)
        return false;
    result = JString(std::string(Prefix) + Base64Encode(sealed));
    return true;
}

bool Unprotect(const JString& text, JString& result)
{
    if (!IsProtected(text)) {
        result = text;
        return true;
    }
    std::string sealed;
    // Anything shorter than nonce plus tag cannot be a sealed text.
    if (!Base64Decode(std::string_view(text.StdString()).substr(Prefix.size()), sealed) ||
        sealed.size() < NonceSize + TagSize)
        return false;
    Key key;
    // Opening never creates a key: without the key file every sealed text fails.
    if (!LoadKey(key, false))
        return false;
    const std::size_t cipherSize = sealed.size() - NonceSize - TagSize;
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    auto* cipher = nonce + NonceSize;
    std::string plain(cipherSize, '\0');
    auto* output = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int final = 0;
    // The tag is set before Final, which fails when it does not match, so a wrong key or changed
    // bytes give false rather than wrong text.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), output, &length, cipher, int(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, cipher + cipherSize) != 1 ||
        EVP_DecryptFinal_ex(context.get(), output + length, &final) != 1)
        return false;
    result = JString(plain);
    return true;
}

} // namespace PasswordProtection
