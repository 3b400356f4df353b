#include "platform/process/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using sorvane::platform::TerminationSignals;

namespace {

bool defaultAction(int signalNumber) {
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

// Each termination request reaches the main thread as a Qt signal instead of ending the process, once:
// the default action is back for the next, so a program that does not quit can still be ended.
TEST(TerminationSignals, ARequestArrivesOnTheEventLoopAndTheNextOneEndsTheProgram) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        TerminationSignals watcher;
        QSignalSpy requested(&watcher, &TerminationSignals::requested);
        EXPECT_FALSE(defaultAction(signalNumber)) << signalNumber;
        ASSERT_EQ(::raise(signalNumber), 0);
        ASSERT_TRUE(requested.wait(5000)) << signalNumber;
        EXPECT_EQ(requested.at(0).at(0).toInt(), signalNumber);
        EXPECT_TRUE(defaultAction(signalNumber)) << signalNumber;
    }
}
