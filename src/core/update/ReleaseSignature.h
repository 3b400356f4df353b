#pragma once
// Ed25519 signatures of release packages (libsodium): the publisher signs a package with the secret key,
// the application checks the signature against the public key built into it before using a byte of
// the package. Keys and signatures travel as standard base64 text.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvane::core {

class SignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ReleaseSignature {

struct KeyPair {
    std::string publicKey; // base64 of 32 bytes
    std::string secretKey; // base64 of libsodium's 64-byte secret key (seed and public key)
};

enum class Verdict {
    valid,
    mismatch,           // a well-formed signature that does not belong to these bytes and this key
    malformedSignature, // not base64 of 64 bytes
    malformedKey,       // not base64 of 32 bytes
};

KeyPair generateKeyPair();
// The public half of a secret key; throws SignatureError when the secret key is malformed.
std::string publicKeyOf(std::string_view secretKey);

// Detached signature of bytes or of a whole file; throws SignatureError for a malformed secret key or
// a file that cannot be read.
std::string sign(std::span<const std::uint8_t> message, std::string_view secretKey);
std::string signFile(const std::filesystem::path& file, std::string_view secretKey);

// Whether text is base64 of 64 bytes, the form of a signature, or of 32 bytes, the form of a public key.
bool isWellFormedSignature(std::string_view signature);
bool isWellFormedPublicKey(std::string_view publicKey);

Verdict verify(std::span<const std::uint8_t> message, std::string_view signature, std::string_view publicKey);
// Throws SignatureError when the file cannot be read.
Verdict verifyFile(const std::filesystem::path& file, std::string_view signature, std::string_view publicKey);

} // namespace ReleaseSignature

} // namespace sorvane::core
