#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <limits>

// The text form of the small value types: numbers in 'g' format with 6
// significant digits joined by ";". Locale-independent on purpose: these
// texts are stored in scene and settings files.
namespace KRZNumberText
{

inline QString Join(std::initializer_list<double> values)
{
    QString text;
    bool first = true;
    for (double v : values) {
        if (!first) {
            text += QLatin1Char(';');
        }
        text += QString::number(v, 'g', 6);
        first = false;
    }
    return text;
}

// Fills out[0..count-1] from the text. When the text has another number of
// parts, every value becomes 0 and the result is false; an unreadable part
// becomes 0.
inline bool Split(const QString &text, int count, double *out)
{
    const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    const bool complete = parts.size() == count;
    for (int i = 0; i < count; i++) {
        out[i] = complete ? parts.at(i).toDouble() : 0.0;
    }
    return complete;
}

// The one narrowing of doubles to single precision. Narrowing a double beyond
// the float range is undefined; it gives the infinity of its sign instead
// (hand-edited files and far coordinates may hold such numbers).
inline float ToFloat(double d)
{
    if (d > double(std::numeric_limits<float>::max())) {
        return std::numeric_limits<float>::infinity();
    }
    if (d < -double(std::numeric_limits<float>::max())) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(d);
}

} // namespace KRZNumberText
