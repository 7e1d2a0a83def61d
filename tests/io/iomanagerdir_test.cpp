#include "io/iomanager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Two script jobs setting and reading the shared default directory at once:
// every read is one whole value that a job set.
TEST(ScriptDirectory, ConcurrentJobsSeeWholeValues)
{
    const QString a = QString("/first/job/folder/").repeated(8);
    const QString b = QString("/second/").repeated(20);
    std::atomic<int> torn{0};
    auto job = [&](const QString &mine) {
        for (int i = 0; i < 20000; i++) {
            SetASDirs(mine);
            const QString dir = GetASDir();
            const QString org = GetASDirOrg();
            RestoreASDir();
            const QString path = ASPath("x.map");
            if ((dir != a && dir != b) || (org != a && org != b) || (path != a + "x.map" && path != b + "x.map")) {
                torn++;
            }
        }
    };
    std::thread first(job, a);
    std::thread second(job, b);
    first.join();
    second.join();
    EXPECT_EQ(torn.load(), 0);
    SetASDirs(QString());
}

} // namespace
