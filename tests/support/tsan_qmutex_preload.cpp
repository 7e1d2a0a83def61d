// Thread-sanitizer runs against the system's uninstrumented Qt 5: QMutex
// locks inside libQt5Core, where the sanitizer cannot see them, so every
// contended Qt lock shows up as a race. Preloaded into a test built with
// -fsanitize=thread, this library tells the sanitizer about each lock and
// unlock. Build: g++ -std=c++17 -shared -fPIC $(pkg-config --cflags Qt5Core)
// tsan_qmutex_preload.cpp -o libtsanqmutex.so -ldl; run the test with
// LD_PRELOAD=./libtsanqmutex.so.
#include <QMutex>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {

template <typename F>
F Real(const char *mangled)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, mangled));
}

} // namespace

void QMutex::lock() noexcept
{
    static const auto real = Real<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    real(this);
    __tsan_acquire(this);
}

void QMutex::unlock() noexcept
{
    static const auto real = Real<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    real(this);
}

bool QMutex::tryLock(int timeout) noexcept
{
    static const auto real = Real<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked) {
        __tsan_acquire(this);
    }
    return locked;
}
