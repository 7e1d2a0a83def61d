/*
 * Reads a time-series text file into a list of records and averages those records over a time
 * window. The loader is a small state machine driven by the count of non-blank lines: title,
 * column count, column names, then records appended to m_Data with times turned from minutes into
 * seconds. Errors leave through one helper that logs and throws. The averaging treats the list as
 * a step function and scales it with the multiplier stored by the loader, so a load has to come
 * first for that factor to apply.
 */
#include "io/table/timeseries.h"

#include "common/error/krzerror.h"
#include "math/numbertext.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace
{

// A line of 0 means the error concerns the whole file and leaves the line number out of the
// message. Control does not come back, so callers need no return after it.
[[noreturn]] void Fail(const QString &file, int line, const QString &what)
{
    if (line > 0) {
        // One arg call: a "%1" inside the file name must not take the line number.
        AddMessage(QStringLiteral("Error in time series file %1, line %2: %3").arg(file, QString::number(line), what),
                   0);
    } else {
        AddMessage(QStringLiteral("Error in time series file %1: %2").arg(file, what), 0);
    }
    throw 1;
}

// A field with a letter names a map, unless the whole field reads as a number
// (1e-05, 2.5E3; also nan and inf, which the value check then refuses).
bool NamesMap(const QString &field)
{
    bool number = false;
    field.toDouble(&number);
    if (number) {
        return false;
    }
    for (const QChar ch : field) {
        const char16_t u = ch.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            return true;
        }
    }
    return false;
}

} // namespace

void TimeSeries::LoadFromFile(QString path, bool, bool, double mult)
{
    AddMessage(QStringLiteral("Loading timeseries from ") + path, 3);
    // Stored before the file is looked at, so a load that fails still changes the multiplier.
    m_Mult = KRZNumberText::ToFloat(mult);

    QFile f(path);
    if (!f.exists()) {
        Fail(path, 0, QStringLiteral("the file does not exist"));
    }
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Fail(path, 0, QStringLiteral("the file cannot be opened"));
    }
    folder = QFileInfo(path).absolutePath() + QStringLiteral("/");

    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int lineNo = 0;
    int kept = 0;
    int n = 0;
    bool anyMap = false;
    while (!f.atEnd()) {
        // Counts blank lines too, so that messages give the position in the file, while kept
        // counts the non-blank lines that decide what a line means.
        lineNo++;
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        kept++;
        if (kept == 1) {
            continue; // the title
        }
        if (kept == 2) {
            bool ok = false;
            n = line.toInt(&ok, 10);
            if (!ok || n < 2) {
                Fail(path, lineNo, QStringLiteral("the column count \"%1\" is not a number of at least 2").arg(line));
            }
            continue;
        }
        // kept > 2 here; n + 2 would overflow for a count near INT_MAX.
        if (kept - 2 <= n) {
            continue; // the column names
        }
        const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        // Fields beyond n are ignored. A map record needs n fields as well, although only its
        // second one is used.
        if (fields.size() < n) {
            Fail(path, lineNo, QStringLiteral("%1 fields where %2 are needed").arg(fields.size()).arg(n));
        }
        bool ok = false;
        const double minutes = fields.at(0).toDouble(&ok);
        // "nan" and "inf" read as numbers but would poison every mean.
        if (!ok || !std::isfinite(minutes)) {
            Fail(path, lineNo, QStringLiteral("the time \"%1\" is not a number").arg(fields.at(0)));
        }
        TimeData record;
        record.t = KRZNumberText::ToFloat(minutes * 60.0);
        // The second field alone decides the kind of record; a name in a later column fails the
        // number check below.
        if (NamesMap(fields.at(1))) {
            record.is_map = true;
            record.value = fields.at(1);
            anyMap = true;
        } else {
            for (int i = 1; i < n; i++) {
                const double v = fields.at(i).toDouble(&ok);
                if (!ok || !std::isfinite(v)) {
                    Fail(path, lineNo, QStringLiteral("the value \"%1\" is not a number").arg(fields.at(i)));
                }
                record.valuesf.append(KRZNumberText::ToFloat(v));
            }
        }
        m_Data.append(record);
    }
    if (kept < 2) {
        Fail(path, 0, QStringLiteral("the column count is missing"));
    }
    // A file with a header but no records also counts as single-valued when n is 2.
    if (n == 2 && !anyMap) {
        is_single_value = true;
    }
}

// Sums value times overlap and divides by the total overlap. With a multiplier of 1, records of 2
// at 0 s and 4 at 60 s, t = 30 and dt = 60, each overlaps by 30 s, giving (60 + 120) / 60 = 3.
float TimeSeries::fillValues(float t, float dt) const
{
    const double start = t;
    const double end = static_cast<double>(t) + dt;
    double weight = 0.0;
    double sum = 0.0;
    const int count = m_Data.size();
    for (int i = 0; i < count; i++) {
        const TimeData &record = m_Data.at(i);
        const double from = i == 0 ? -1e31 : static_cast<double>(record.t);
        const double to = i + 1 < count ? static_cast<double>(m_Data.at(i + 1).t) : 1e31;
        // Stopping here relies on records in ascending time order; the loader keeps file order and
        // does not sort.
        if (from > end) {
            break;
        }
        // Negative when the record ends before the window starts, and zero when dt is zero, so
        // neither case adds weight.
        const double overlap = std::min(to, end) - std::max(from, start);
        if (overlap > 0.0 && !record.valuesf.isEmpty()) {
            weight += overlap;
            sum += overlap * static_cast<double>(record.valuesf.first() * m_Mult);
        }
    }
    return weight > 0.0 ? static_cast<float>(sum / weight) : 0.0f;
}
