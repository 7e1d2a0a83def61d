#pragma once

#include <gtest/gtest.h>

#include <QJsonObject>

#include "interface/colors/colorf.h"

// Checks shared by the style tests.
namespace stylecheck {

// All four channels equal, to the bit.
inline ::testing::AssertionResult SameColor(const ColorF &c, const ColorF &e)
{
    if (c.r == e.r && c.g == e.g && c.b == e.b && c.a == e.a) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << c.toString().toStdString() << " != " << e.toString().toStdString();
}

// What the style writes with Save.
template <typename T> QJsonObject Saved(const T &s)
{
    QJsonObject obj;
    s.Save(&obj);
    return obj;
}

} // namespace stylecheck
