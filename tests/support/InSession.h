#pragma once
// For programs that need the headless desktop session (benchmarks against real programs): started outside
// one, they start themselves again inside one (tests/session/run-in-session) with the same arguments.

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace sorvane::testing {

// Returns when already inside a session; otherwise replaces the process with the session script running
// it, or gives 1 when the script cannot be started.
inline int enterSession(int argc, char** argv, const char* runInSession) {
    if (std::getenv("SORVANE_SESSION_TMP")) return 0;
    std::vector<char*> args{const_cast<char*>(runInSession)};
    args.insert(args.end(), argv, argv + argc);
    args.push_back(nullptr);
    ::execv(runInSession, args.data());
    std::perror("run-in-session");
    return 1;
}

} // namespace sorvane::testing
