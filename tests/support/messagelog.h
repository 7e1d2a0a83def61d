#pragma once

#include "common/error/krzerror.h"
#include "support/qtprint.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

namespace krztest {

// The log and the script output lists, made once per test process as start-up
// makes them once per program run.
inline void EnsureLog()
{
    if (Messages == nullptr) {
        InitMessages();
    }
    if (MessagesS == nullptr) {
        InitMessagesS();
    }
}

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

// The texts of the messages at level, in order.
inline QStringList MessageTexts(const QList<LeveledMessage> &log, int level)
{
    QStringList texts;
    for (const LeveledMessage &m : log) {
        if (m.Level == level) {
            texts << m.Message;
        }
    }
    return texts;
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

inline std::string Joined(const QStringList &lines)
{
    return ("\n  " + lines.join("\n  ")).toStdString();
}

} // namespace krztest

// Readable failure output for log comparisons.
inline void PrintTo(const QStringList &lines, std::ostream *os)
{
    *os << krztest::Joined(lines);
}

