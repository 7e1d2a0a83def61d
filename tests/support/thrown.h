#pragma once

namespace krztest {

// The integer a call throws; -1 when it does not throw.
template <typename F>
int ThrownCode(F &&f)
{
    try {
        f();
    } catch (int code) {
        return code;
    }
    return -1;
}

} // namespace krztest
