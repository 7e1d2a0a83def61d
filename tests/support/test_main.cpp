#include <gtest/gtest.h>

#ifdef KRZ_TEST_GUI_APP
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// The application object exists only while tests run, so that listing the
// tests at build time needs no display.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#ifdef KRZ_SANITIZE
// Sanitizer runs: leaks inside system libraries (D-Bus, Mesa's GLX driver) are
// not ours; matching them needs full stack unwinding, since the driver is
// unloaded before the leak report. Huge allocations that a test expects to
// fail must fail as they do without the sanitizer, not abort.
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0:allocator_may_return_null=1"; }
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libx265.so\n";
}
#endif
