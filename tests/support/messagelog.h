#pragma once

#include "common/error/krzerror.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace krztest {

// True when log holds text at level.
inline bool HasMessage(const QList<LeveledMessage> &log, const QString &text, int level)
{
    for (const LeveledMessage &m : log) {
        if (m.Message == text && m.Level == level) {
            return true;
        }
    }
    return false;
}

// The messages as "level|text", in order.
inline QStringList LogLines(const QList<LeveledMessage> &log)
{
    QStringList lines;
    for (const LeveledMessage &m : log) {
        lines << QString::number(m.Level) + "|" + m.Message;
    }
    return lines;
}

} // namespace krztest
