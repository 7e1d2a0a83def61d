#pragma once

#include <QList>
#include <QString>

// One record of a time series: a time and either values or a map name.
class TimeData
{
public:
    // Seconds.
    float t = 0.0f;
    // The map name, for a map record.
    QString value;
    // One per value column.
    QList<float> valuesf;
    bool is_map = false;
};

// A time-series text file: a title line, the number of columns n (at least
// 2), n column-name lines, then records of a time in minutes and n - 1 values
// or a map name. Blank lines may stand anywhere.
class TimeSeries
{
public:
    // Exactly one value column and no map record.
    bool is_single_value = false;
    // The file's absolute folder with a trailing "/", for map names.
    QString folder;
    QString file;
    QList<TimeData> m_Data;
    float m_Mult = 1.0f;

    TimeSeries() = default;

    void Clear() { m_Data.clear(); }

    // Appends the file's records. A missing or malformed file is logged
    // (level 0) and throws 1; the records read before stay. allowmaps and
    // check take no part.
    void LoadFromFile(QString file, bool allowmaps, bool check, double mult);

    // The time-weighted mean of the first values times m_Mult over [t, t + dt];
    // each record holds from its time to the next one's, the first back to
    // -1e31 and the last on to 1e31. Records without values weigh nothing. 0
    // when nothing weighs.
    float fillValues(float t, float dt) const;
};
