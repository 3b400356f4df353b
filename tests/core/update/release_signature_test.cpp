/*
 * Exercises signing and verifying with freshly generated key pairs, first on bytes in memory and
 * then on files. Verification answers with a verdict that separates a wrong signature from a
 * malformed signature or key. Exceptions are left for signing with an unusable key and for files
 * that cannot be read. No key is stored; each test makes its own.
 */
#include "core/update/ReleaseSignature.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace sorvane::core;
using Verdict = ReleaseSignature::Verdict;

namespace {
// The span only borrows the string's memory, so the string has to outlive the call. A temporary
// such as package + "x" qualifies, since it lives until the end of the full expression.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
} // namespace

TEST(ReleaseSignature, SignedBytesVerifyOnlyUnchangedAndWithTheirKey) {
    const auto pair = ReleaseSignature::generateKeyPair();
    const auto other = ReleaseSignature::generateKeyPair();
    // The public key can be derived again from the secret key alone.
    EXPECT_EQ(ReleaseSignature::publicKeyOf(pair.secretKey), pair.publicKey);

    const std::string package = "package bytes \x01\x02\x03";
    const std::string signature = ReleaseSignature::sign(bytes(package), pair.secretKey);
    EXPECT_TRUE(ReleaseSignature::isWellFormedSignature(signature));
    EXPECT_TRUE(ReleaseSignature::isWellFormedPublicKey(pair.publicKey));
    // Keys and signatures are not interchangeable in form, so swapping the two is caught before
    // any cryptographic check.
    EXPECT_FALSE(ReleaseSignature::isWellFormedPublicKey(signature));
    EXPECT_FALSE(ReleaseSignature::isWellFormedSignature(pair.publicKey));
    EXPECT_EQ(ReleaseSignature::verify(bytes(package), signature, pair.publicKey), Verdict::valid);
    // Blanks around the base64 text, as a feed may carry them, do not matter.
    EXPECT_EQ(ReleaseSignature::verify(bytes(package), " " + signature + "\n", pair.publicKey),
              Verdict::valid);

    std::string tampered = package;
    // Flips a single bit, turning the "k" of "package" into "K" while the length stays the same.
    tampered[3] ^= 0x20;
    EXPECT_EQ(ReleaseSignature::verify(bytes(tampered), signature, pair.publicKey), Verdict::mismatch);
    EXPECT_EQ(ReleaseSignature::verify(bytes(package + "x"), signature, pair.publicKey), Verdict::mismatch);
    // The signature is well formed and the bytes are unchanged; only the key is from another pair,
    // which gives a mismatch and not a malformed key.
    EXPECT_EQ(ReleaseSignature::verify(bytes(package), signature, other.publicKey), Verdict::mismatch);
}

TEST(ReleaseSignature, MalformedSignaturesAndKeysAreToldApart) {
    const auto pair = ReleaseSignature::generateKeyPair();
    const std::string message = "m";
    const std::string signature = ReleaseSignature::sign(bytes(message), pair.secretKey);
    // The list covers no text, text outside the base64 alphabet, a shortened signature, one with
    // an extra base64 group, and a public key in the signature's place.
    for (const std::string& bad : {std::string(), std::string("not base64!"), signature.substr(0, 40),
                                   signature + "AAAA", pair.publicKey})
        EXPECT_EQ(ReleaseSignature::verify(bytes(message), bad, pair.publicKey), Verdict::malformedSignature)
            << bad;
    // The signature stays good here, so the verdict can only come from the key. Even the matching
    // secret key is refused where a public key belongs.
    for (const std::string& bad : {std::string(), std::string("%%%"), signature, pair.secretKey})
        EXPECT_EQ(ReleaseSignature::verify(bytes(message), signature, bad), Verdict::malformedKey) << bad;
    // Signing has no verdict to return, so a key of the wrong kind is reported by an exception.
    EXPECT_THROW(ReleaseSignature::sign(bytes(message), pair.publicKey), SignatureError);
}

TEST(ReleaseSignature, SignsAndVerifiesFiles) {
    sorvane::testing::TempFolder scratch;
    const auto pair = ReleaseSignature::generateKeyPair();
    scratch.write("package.tar.gz", std::string(300000, 'p'));
    scratch.write("empty", "");
    const auto signature = ReleaseSignature::signFile(scratch / "package.tar.gz", pair.secretKey);
    EXPECT_EQ(ReleaseSignature::verifyFile(scratch / "package.tar.gz", signature, pair.publicKey),
              Verdict::valid);
    // An empty file is valid input and gets a real signature of its own.
    const auto emptySignature = ReleaseSignature::signFile(scratch / "empty", pair.secretKey);
    EXPECT_EQ(ReleaseSignature::verifyFile(scratch / "empty", emptySignature, pair.publicKey),
              Verdict::valid);
    // A readable file with other contents is a verdict; the missing file and the folder below
    // cannot be read and throw instead.
    EXPECT_EQ(ReleaseSignature::verifyFile(scratch / "empty", signature, pair.publicKey), Verdict::mismatch);
    EXPECT_THROW(ReleaseSignature::verifyFile(scratch / "missing", signature, pair.publicKey),
                 SignatureError);
    EXPECT_THROW(ReleaseSignature::verifyFile(scratch.path(), signature, pair.publicKey), SignatureError);
}
