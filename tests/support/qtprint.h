#pragma once

#include <QString>

#include <ostream>

// gtest shows QString values (also inside lists) as text rather than as bytes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
