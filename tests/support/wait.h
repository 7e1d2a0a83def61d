#pragma once

#include <functional>

namespace krztest {

// Polls `done` every `pollMs` milliseconds while serving the event loop; false
// when it is still not done after `ms` milliseconds.
bool WaitUntil(const std::function<bool()> &done, int ms = 10000, int pollMs = 10);

} // namespace krztest
