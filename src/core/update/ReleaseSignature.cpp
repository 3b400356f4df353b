/*
 * Makes and checks detached Ed25519 signatures with libsodium, taking and giving keys and
 * signatures as base64 text. That text is decoded to an exact byte length before libsodium sees
 * it, because its functions take raw pointers and cannot check sizes. The file variants map the
 * file and pass its bytes to the in-memory ones. Bad secret keys and unreadable files throw
 * SignatureError, while a bad signature or public key in a check is an ordinary verdict.
 */
#include "core/update/ReleaseSignature.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sorvane::core {

namespace {

void initSodium() {
    // sodium_init gives 0 the first time and 1 when already initialised, so calling it before each
    // operation is fine; only a negative result is a failure.
    if (sodium_init() < 0) throw SignatureError("the cryptography library could not start");
}

std::string toBase64(const unsigned char* bytes, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The bytes of base64 text (surrounding blanks ignored) when they are exactly `size` long.
std::optional<std::vector<unsigned char>> fromBase64(std::string_view text, std::size_t size) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    std::vector<unsigned char> bytes(size + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given end, libsodium stops at the first character that is not base64 and can still succeed,
    // so comparing end with the end of the text is what refuses trailing characters. The three
    // spare bytes let a slightly too long value decode and then fail on its length.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length != size)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

std::vector<unsigned char> secretKeyBytes(std::string_view secretKey) {
    auto bytes = fromBase64(secretKey, crypto_sign_SECRETKEYBYTES);
    if (!bytes) throw SignatureError("the secret key is not base64 of a 64-byte Ed25519 key");
    return *bytes;
}

// A whole file mapped read-only for the length of one signing or check.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw SignatureError("cannot read " + file.string() + ": " + std::strerror(errno));
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            throw SignatureError("cannot read " + file.string() + ": not a regular file");
        }
        size_ = static_cast<std::size_t>(info.st_size);
        // mmap refuses a length of 0, so an empty file keeps a null pointer and size 0 and gives
        // an empty span.
        if (size_ > 0) {
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data_ == MAP_FAILED) {
                // The destructor does not run when the constructor throws, so fd is closed by
                // hand; errno is saved because close may change it.
                const int error = errno;
                ::close(fd);
                throw SignatureError("cannot read " + file.string() + ": " + std::strerror(error));
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (size_ > 0) ::munmap(data_, size_);
    }
    // A copy would unmap the same pages a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

ReleaseSignature::KeyPair ReleaseSignature::generateKeyPair() {
    initSodium();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    KeyPair pair{toBase64(pk, sizeof pk), toBase64(sk, sizeof sk)};
    // sodium_memzero is not optimised away as a plain memset could be. The returned pair still
    // holds the secret key as text.
    sodium_memzero(sk, sizeof sk);
    return pair;
}

std::string ReleaseSignature::publicKeyOf(std::string_view secretKey) {
    initSodium();
    auto sk = secretKeyBytes(secretKey);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    // The 64-byte secret key holds the seed followed by the public key, so this copies its second
    // half.
    crypto_sign_ed25519_sk_to_pk(pk, sk.data());
    sodium_memzero(sk.data(), sk.size());
    return toBase64(pk, sizeof pk);
}

std::string ReleaseSignature::sign(std::span<const std::uint8_t> message, std::string_view secretKey) {
    initSodium();
    auto sk = secretKeyBytes(secretKey);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, message.data(), message.size(), sk.data());
    sodium_memzero(sk.data(), sk.size());
    return toBase64(signature, sizeof signature);
}

std::string ReleaseSignature::signFile(const std::filesystem::path& file, std::string_view secretKey) {
    const MappedFile mapped(file);
    return sign(mapped.bytes(), secretKey);
}

bool ReleaseSignature::isWellFormedSignature(std::string_view signature) {
    initSodium();
    return fromBase64(signature, crypto_sign_BYTES).has_value();
}

bool ReleaseSignature::isWellFormedPublicKey(std::string_view publicKey) {
    initSodium();
    // Only encoding and length are tested; a key that passes may still not be a usable curve
    // point, and verify then answers mismatch.
    return fromBase64(publicKey, crypto_sign_PUBLICKEYBYTES).has_value();
}

ReleaseSignature::Verdict ReleaseSignature::verify(std::span<const std::uint8_t> message,
                                                   std::string_view signature, std::string_view publicKey) {
    initSodium();
    const auto pk = fromBase64(publicKey, crypto_sign_PUBLICKEYBYTES);
    // The key is judged first, so malformedKey is the answer when both texts are bad.
    if (!pk) return Verdict::malformedKey;
    const auto sig = fromBase64(signature, crypto_sign_BYTES);
    if (!sig) return Verdict::malformedSignature;
    return crypto_sign_verify_detached(sig->data(), message.data(), message.size(), pk->data()) == 0
               ? Verdict::valid
               : Verdict::mismatch;
}

ReleaseSignature::Verdict ReleaseSignature::verifyFile(const std::filesystem::path& file,
                                                       std::string_view signature,
                                                       std::string_view publicKey) {
    // An unreadable file throws here instead of giving a verdict; an empty one is checked as an
    // empty message.
    const MappedFile mapped(file);
    return verify(mapped.bytes(), signature, publicKey);
}

} // namespace sorvane::core
