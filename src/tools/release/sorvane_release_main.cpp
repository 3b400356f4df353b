// sorvane-release: makes the key pair that signs Sorvane's update packages, and signs and checks packages.
//
//   sorvane-release keygen KEYFILE            new key pair; the secret key goes to KEYFILE (mode 0600,
//                                             never over an existing file), the public key to stdout
//   sorvane-release public-key KEYFILE        the public key of the secret key in KEYFILE
//   sorvane-release sign KEYFILE PACKAGE      the package's signature (base64) for the feed
//   sorvane-release verify PUBLICKEY PACKAGE SIGNATURE
//                                             exits 0 when the signature is the key's for the package

#include "core/update/ReleaseSignature.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace sorvane::core;

constexpr const char* usage = "usage: sorvane-release keygen KEYFILE\n"
                              "       sorvane-release public-key KEYFILE\n"
                              "       sorvane-release sign KEYFILE PACKAGE\n"
                              "       sorvane-release verify PUBLICKEY PACKAGE SIGNATURE\n";

std::string readKey(const std::string& file) {
    std::ifstream in(file);
    std::string key;
    if (!in || !std::getline(in, key)) throw SignatureError("cannot read the key file " + file);
    return key;
}

void writeNewKey(const std::string& file, const std::string& secretKey) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw SignatureError("cannot create " + file + ": " + std::strerror(errno));
    const std::string line = secretKey + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    if (::close(fd) != 0 || !written) {
        ::unlink(file.c_str());
        throw SignatureError("cannot write " + file);
    }
}

int run(const std::vector<std::string>& args) {
    const std::string command = args.empty() ? "" : args[0];
    if (command == "keygen" && args.size() == 2) {
        const auto pair = ReleaseSignature::generateKeyPair();
        writeNewKey(args[1], pair.secretKey);
        std::cout << pair.publicKey << '\n';
        return 0;
    }
    if (command == "public-key" && args.size() == 2) {
        std::cout << ReleaseSignature::publicKeyOf(readKey(args[1])) << '\n';
        return 0;
    }
    if (command == "sign" && args.size() == 3) {
        std::cout << ReleaseSignature::signFile(args[2], readKey(args[1])) << '\n';
        return 0;
    }
    if (command == "verify" && args.size() == 4) {
        switch (ReleaseSignature::verifyFile(args[2], args[3], args[1])) {
        case ReleaseSignature::Verdict::valid:
            std::cout << "valid\n";
            return 0;
        case ReleaseSignature::Verdict::mismatch:
            std::cerr << "sorvane-release: the signature does not match\n";
            break;
        case ReleaseSignature::Verdict::malformedSignature:
            std::cerr << "sorvane-release: malformed signature\n";
            break;
        case ReleaseSignature::Verdict::malformedKey:
            std::cerr << "sorvane-release: malformed public key\n";
            break;
        }
        return 1;
    }
    std::cerr << usage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run({argv + 1, argv + argc});
    } catch (const std::exception& e) {
        std::cerr << "sorvane-release: " << e.what() << '\n';
        return 1;
    }
}
