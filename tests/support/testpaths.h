#pragma once

#include <QString>

namespace krztest {

// The staged program folder (build/bin).
QString BinDir();
// tests/fixtures in the source tree.
QString FixtureDir();
// The repository's top folder.
QString SourceDir();

} // namespace krztest
