/*
 * Tests the condition before the clock, so one that already holds succeeds even with ms at 0, and
 * handles Qt events between tests.
 */
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace krztest {

bool WaitUntil(const std::function<bool()> &done, int ms, int pollMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, pollMs);
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return true;
}

} // namespace krztest
