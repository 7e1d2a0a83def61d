/*
 * Hands out three folder paths fixed at build time; each macro must expand to a string literal for
 * QStringLiteral.
 */
#include "support/testpaths.h"

namespace krztest {

QString BinDir() { return QStringLiteral(KRZ_TEST_BIN_DIR); }
QString FixtureDir() { return QStringLiteral(KRZ_TEST_FIXTURE_DIR); }
QString SourceDir() { return QStringLiteral(KRZ_TEST_SOURCE_DIR); }

} // namespace krztest
