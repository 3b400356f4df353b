/*
 * Covers how a list of start arguments becomes one byte string, each argument closed by a NUL, and
 * how it comes back by decoding or by reading a descriptor. Encoding throws on an argument it
 * cannot represent; decoding and reading answer nullopt.
 */
#include "ipc/StartArguments.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvane::ipc;

TEST(StartArguments, RoundTripsAnyArgumentsWithoutNul) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"/home/a b/.local/share/Sorvane", "app",
         R"({"HOME_DIR":"/x","MODEL_URL":"https://u:p@h/m.tar.gz"})"},
        {"ünïcödé", "", "line\nbreak"},
    };
    for (const auto& args : cases)
        EXPECT_EQ(StartArguments::decode(StartArguments::encode(args)), args);
}

TEST(StartArguments, RefusesANulInsideAnArgumentAndAnUnterminatedLast) {
    // The explicit length 3 keeps the NUL in the string; the plain constructor would stop after
    // "a".
    EXPECT_THROW(StartArguments::encode({"app", std::string("a\0b", 3)}), std::invalid_argument);
    EXPECT_EQ(StartArguments::decode(std::string("home\0app", 8)), std::nullopt);
}

TEST(StartArguments, ReadsADescriptorToItsEndAndClosesIt) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string encoded = StartArguments::encode({"home", "app", std::string(10000, 'j')});
    // All 10010 bytes (5 + 4 + 10001) fit in a default Linux pipe, so this write does not block
    // although nobody reads yet.
    ASSERT_EQ(::write(fds[1], encoded.data(), encoded.size()), ssize_t(encoded.size()));
    ::close(fds[1]);
    EXPECT_EQ(StartArguments::read(fds[0]),
              (std::vector<std::string>{"home", "app", std::string(10000, 'j')}));
    EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1) << "closed after reading";

    EXPECT_EQ(StartArguments::read(fds[0]), std::nullopt) << "a descriptor that is not open";
}
