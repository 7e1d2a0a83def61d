/*
 * Loads small time series files written to a temporary folder and checks the records, flags and
 * log messages that come out, then tests the time-weighted mean on series built in memory. A file
 * holds a title, a column count that includes the time column, that many column names, and then
 * the records. Times are given in minutes and stored in seconds. Loading errors are thrown as an
 * int after a message is logged, and the records read before the error stay in the series.
 */
#include <gtest/gtest.h>

#include "common/error/krzerror.h"
#include "io/table/timeseries.h"
#include "support/messagelog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class TimeSeriesTest : public testing::Test
{
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        krztest::EnsureLog();
        // Empties the log, so that messages left by an earlier test are not counted in this one.
        GetMessages();
    }

    // Writes the bytes unchanged and returns the full path. The file is closed when f goes out of
    // scope, so the loader sees all of it, and a name used again replaces the old content.
    QString Write(const char *name, const QByteArray &content)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // The ASSERT macros need a function that returns void, so a failed open is reported here
        // without ending the test.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
};

TEST_F(TimeSeriesTest, MinimalFile)
{
    const QString path = Write("rain.txt", "rainfall\n2\ntime\nrain\n0 0\n30 12.5\n60 0\n");
    TimeSeries ts;
    ts.LoadFromFile(path, false, false, 1.0);
    ASSERT_EQ(ts.m_Data.size(), 3);
    // 30 minutes times 60 gives 1800 seconds.
    EXPECT_EQ(ts.m_Data[1].t, 1800.0f);
    EXPECT_EQ(ts.m_Data[1].valuesf, (QList<float>{12.5f}));
    EXPECT_FALSE(ts.m_Data[1].is_map);
    EXPECT_EQ(ts.m_Data[2].t, 3600.0f);
    EXPECT_TRUE(ts.is_single_value);
    // The folder is stored with a trailing slash, so a name can be appended to it directly.
    EXPECT_EQ(ts.folder, QDir(dir.path()).absolutePath() + "/");
    EXPECT_TRUE(ts.file.isEmpty());
    const QList<LeveledMessage> messages = GetMessages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.at(0).Message, "Loading timeseries from " + path);
    EXPECT_EQ(messages.at(0).Level, 3);
}

TEST_F(TimeSeriesTest, BlankLinesAnywhereAndCRLF)
{
    // The blank lines stand before the title, within the header and between the records, and one
    // of them holds only spaces. The count 3 covers time, a and b, which leaves two values per
    // record.
    const QByteArray lf = "\n\ntitle\n\n3\n  \ntime\n\na\nb\n\n10 4.5 7\n\n20 1 2\n\n";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    for (const QByteArray &content : {lf, crlf}) {
        TimeSeries ts;
        ts.LoadFromFile(Write("blank.txt", content), true, true, 1.0);
        ASSERT_EQ(ts.m_Data.size(), 2);
        EXPECT_EQ(ts.m_Data[0].t, 600.0f);
        EXPECT_EQ(ts.m_Data[0].valuesf, (QList<float>{4.5f, 7.0f}));
        EXPECT_EQ(ts.m_Data[1].valuesf, (QList<float>{1.0f, 2.0f}));
        EXPECT_FALSE(ts.is_single_value);
    }
}

// Counts beyond the lines a file holds take every later line as a column
// name, up to the largest count there is.
TEST_F(TimeSeriesTest, ColumnCountsBeyondTheFile)
{
    // Four lines follow the count, so even 5 leaves nothing for records. 2147483647 is the largest
    // 32-bit int, where adding anything to the count would overflow.
    for (const char *count : {"5", "2147483646", "2147483647"}) {
        SCOPED_TRACE(count);
        TimeSeries ts;
        ts.LoadFromFile(Write("wide.txt", QByteArray("t\n") + count + "\ntime\nrain\n0 1\n30 2\n"), false, false,
                        1.0);
        EXPECT_TRUE(ts.m_Data.isEmpty());
        EXPECT_FALSE(ts.is_single_value);
    }
}

TEST_F(TimeSeriesTest, MapNamesAndNumbers)
{
    // The second field decides the kind of record: rain_01 and x1 are map names, while 1e-05 and
    // 2.5E3 are numbers in spite of their letter. With a count of 2 the third field is not read.
    const QString path =
        Write("maps.txt", "t\n2\ntime\nrain\n0 rain_01 ignored\n10 1e-05\n20 2.5E3\n30 x1\n40 .5\n");
    TimeSeries ts;
    ts.LoadFromFile(path, false, false, 1.0);
    ASSERT_EQ(ts.m_Data.size(), 5);
    struct Expect
    {
        bool map;
        const char *name;
        float value;
    };
    const Expect expected[] = {{true, "rain_01", 0}, {false, "", 1e-05f}, {false, "", 2500.0f},
                               {true, "x1", 0},      {false, "", 0.5f}};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ts.m_Data[i].is_map, expected[i].map);
        if (expected[i].map) {
            EXPECT_EQ(ts.m_Data[i].value, QString::fromLatin1(expected[i].name));
            EXPECT_TRUE(ts.m_Data[i].valuesf.isEmpty());
        } else {
            EXPECT_EQ(ts.m_Data[i].valuesf, (QList<float>{expected[i].value}));
        }
    }
    // Map records among the numbers are enough to clear the flag, although each record has one
    // entry.
    EXPECT_FALSE(ts.is_single_value);
}

TEST_F(TimeSeriesTest, LoadingAppends)
{
    const QString path = Write("a.txt", "t\n2\ntime\nrain\n0 1\n");
    TimeSeries ts;
    ts.LoadFromFile(path, false, false, 3.0);
    ts.LoadFromFile(path, false, false, 3.0);
    EXPECT_EQ(ts.m_Data.size(), 2);
    // The factor is set and not multiplied in, so two loads with 3 leave 3 and not 9.
    EXPECT_EQ(ts.m_Mult, 3.0f);
    ts.Clear();
    EXPECT_TRUE(ts.m_Data.isEmpty());
}

struct FailCase
{
    const char *name;
    // The test asks isNull, which holds for a default-constructed QByteArray; an empty literal
    // would still be written as a file.
    QByteArray content; // empty name: the file is not written
    int line;           // 0: no line is named
    // Records before the faulty line stay in the series; the faulty one is not added.
    int recordsKept;
};

TEST_F(TimeSeriesTest, Failures)
{
    const FailCase cases[] = {
        {"missing file", QByteArray(), 0, 0},
        {"too few fields", "t\n3\ntime\na\nb\n0 1 2\n\n10 1\n", 8, 1},
        {"bad time", "t\n2\ntime\nrain\n0 1\nx 1\n", 6, 1},
        {"bad value", "t\n3\ntime\na\nb\n0 1 z2\n", 6, 0},
        {"non-finite value", "t\n2\ntime\nrain\n0 nan\n", 5, 0},
        {"column count 1", "t\n1\ntime\n0\n", 2, 0},
        {"column count 0", "t\n\n0\ntime\n0 1\n", 3, 0},
        {"column count not a number", "t\ntwo\n", 2, 0},
        {"no column count", "only a title\n", 0, 0},
    };
    int k = 0;
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.name);
        // k only advances when a file is written, so the written cases get the names f0.txt,
        // f1.txt and so on.
        const QString path = c.content.isNull()
                                 ? dir.filePath("does_not_exist.txt")
                                 : Write(QByteArray("f").append(QByteArray::number(k++)).append(".txt").constData(),
                                         c.content);
        TimeSeries ts;
        GetMessages();
        try {
            ts.LoadFromFile(path, false, false, 1.0);
            ADD_FAILURE() << "no error";
        } catch (int code) {
            EXPECT_EQ(code, 1);
        }
        EXPECT_EQ(ts.m_Data.size(), c.recordsKept);
        const QList<LeveledMessage> messages = GetMessages();
        // The first message announces the loading and the second is the error, at level 0.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages.at(1).Level, 0);
        const QString text = messages.at(1).Message;
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        if (c.line > 0) {
            EXPECT_TRUE(text.contains(QStringLiteral("line %1:").arg(c.line))) << text.toStdString();
        } else {
            EXPECT_FALSE(text.contains(QStringLiteral(", line "))) << text.toStdString();
        }
    }
}

TEST_F(TimeSeriesTest, FailureMessageKeepsPercentSignsOfTheFileName)
{
    // A file name that holds a placeholder of its own must come out as it is.
    const QString path = Write("rain%1.txt", "t\n2\ntime\nrain\nx 1\n");
    TimeSeries ts;
    GetMessages();
    // If the path were inserted first and the line number by a later arg call, the %1 in the name
    // would be replaced too, turning rain%1.txt into rain5.txt.
    EXPECT_THROW(ts.LoadFromFile(path, false, false, 1.0), int);
    const QList<LeveledMessage> messages = GetMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(1).Message, QStringLiteral("Error in time series file ") + path +
                                          QStringLiteral(", line 5: the time \"x\" is not a number"));
}

// Builds number records directly, with times already in seconds.
TimeSeries Series(std::initializer_list<std::pair<float, float>> records, float mult = 1.0f)
{
    TimeSeries ts;
    ts.m_Mult = mult;
    for (const auto &r : records) {
        TimeData d;
        d.t = r.first;
        d.valuesf.append(r.second);
        ts.m_Data.append(d);
    }
    return ts;
}

TEST(TimeSeriesMeanTest, FillValues)
{
    const TimeSeries ts = Series({{0, 10}, {1800, 20}});
    const TimeSeries doubled = Series({{0, 10}, {1800, 20}}, 2);
    struct Case
    {
        // References avoid copying the series for each case; both series are declared before the
        // array and outlive it.
        const TimeSeries &ts;
        float t, dt;
        float expected;
    };
    // Each record holds until the next one starts. From 1200 to 2400 there are 600 s of 10 and 600
    // s of 20, which gives 15, or 30 with the factor 2. The first value also holds before its time
    // and the last one after it.
    const Case cases[] = {
        {ts, 0, 1800, 10},     {ts, 1200, 1200, 15}, {ts, 3600, 400, 20},
        {ts, -600, 600, 10},   {doubled, 1200, 1200, 30},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(c.ts.fillValues(c.t, c.dt), c.expected) << c.t << " + " << c.dt;
    }
    EXPECT_EQ(TimeSeries().fillValues(0, 100), 0.0f);
}

TEST(TimeSeriesMeanTest, MapRecordWeighsNothing)
{
    // The 0 of the middle record is only a filler; the next lines remove it and make the record a
    // map.
    TimeSeries ts = Series({{0, 10}, {1000, 0}, {2000, 20}});
    ts.m_Data[1].valuesf.clear();
    ts.m_Data[1].is_map = true;
    ts.m_Data[1].value = "rain_01";
    // 0..3000: 1000 s of 10, 1000 s of the map (nothing), 1000 s of 20.
    EXPECT_FLOAT_EQ(ts.fillValues(0, 3000), 15.0f);
    // Only the map's span: nothing weighs.
    EXPECT_EQ(ts.fillValues(1200, 500), 0.0f);
}

} // namespace
