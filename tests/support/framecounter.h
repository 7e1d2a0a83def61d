#pragma once

#include <atomic>

namespace krztest {

// A manager frame callback that counts the frames drawn, read from any thread.
struct FrameCounter
{
    std::atomic<int> count{0};
    void OnFrame() { ++count; }
};

} // namespace krztest
