#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a Qt signal on the main thread, so that a logout, a service
// manager or Ctrl+C in a terminal ends the program the way its Quit does (saves finished, a media mute
// undone, the worker stopped) instead of killing it mid-save. The handler only writes a byte to a socket;
// the main thread reads it. After the first such signal the default action is back in place, so a second
// one ends a program that does not quit.
//
// One instance per process: signal dispositions belong to the process.

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace sorvane::platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // The signal's number (SIGTERM, SIGINT or SIGHUP).
    void requested(int signalNumber);

private:
    void readSignal();

    int sockets_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace sorvane::platform
