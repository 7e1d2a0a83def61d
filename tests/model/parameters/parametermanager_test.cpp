/*
 * Checks the table of model parameters: its built-in entries, access to values as text, and the
 * run files that store it. The fixture fills the table and empties the message queues before each
 * test, so later checks see only that test's messages. Most tests take a snapshot of all values,
 * act on the table and compare the whole table again, so that unwanted changes show as well. The
 * run-file tests write small files to a temporary folder and read them in two ways, into the table
 * and as a plain list of name=value texts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include "common/error/krzerror.h"
#include "model/parameters/parametermanager.h"
#include "support/messagelog.h"
#include "support/qtprint.h"
#include "support/testpaths.h"

namespace {

using krztest::EnsureLog;
using krztest::MessageTexts;

// The default folders lie beside the running program, so what the tests expect of them must be
// built at run time.
QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

// The accessor index of the non-label entry of that name; -1 when there is none.
int IndexOf(const ParameterManager &pm, const QString &name)
{
    for (int i = 0; i < pm.m_Parameters.size(); ++i) {
        // Labels are skipped because a label can carry the name of the parameter that follows it:
        // "Map Directory" is a label at 52 and a folder at 53. The name must match in case too,
        // and the first match wins.
        if (pm.m_Parameters.at(i).m_Type != KRZ_PARAMETER_LABEL && pm.m_Parameters.at(i).m_Name == name) {
            return i;
        }
    }
    return -1;
}

// Reads the raw bytes with no conversion of line ends, so files can be compared byte for byte. A
// file that cannot be opened gives an empty array, just like an empty file.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when the function returns, so a reader called afterwards sees all bytes. A
// failed open ends only this helper, not the calling test.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What SaveToRunFile must write from the built-in defaults.
QByteArray GoldenDefaults()
{
    QByteArray golden = ReadAll(krztest::FixtureDir() + "/model/defaults.run");
    // The stored file holds a placeholder where the program folder belongs, since that folder
    // differs between machines.
    golden.replace("@PROGRAM@", ProgramFolder().toUtf8());
    return golden;
}

// Snapshot of one table entry. The name serves only the failure text, as entries are compared by
// position.
struct Value
{
    QString name;
    QString value;
    double mult;
};

// Every value and multiplier of the table, in order.
QList<Value> Values(const ParameterManager &pm)
{
    QList<Value> values;
    // Labels are included, so a position in this list is also the accessor index of the entry.
    for (const KRZParameter &p : pm.m_Parameters) {
        values.append({p.m_Name, p.m_Value, p.m_mult});
    }
    return values;
}

void ExpectSameValues(const QList<Value> &a, const QList<Value> &b)
{
    // The sizes are checked first because the loop reads both lists at the same position. This
    // assertion returns from the helper only.
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a.at(i).value, b.at(i).value) << "entry " << i << " " << a.at(i).name.toStdString();
        // Multipliers are compared exactly, as both sides should hold the same stored number and
        // not a computed one.
        EXPECT_EQ(a.at(i).mult, b.at(i).mult) << "entry " << i << " " << a.at(i).name.toStdString();
    }
}

// Gives each test a table at its built-in defaults and empty message queues.
class ParameterTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLog();
        pm.InitParameters();
        // The results are dropped on purpose: reading the messages also removes them, so whatever
        // was logged up to here cannot upset a later check for an empty queue.
        GetMessages();
        GetMessagesS();
    }

    int Index(const QString &name) const { return IndexOf(pm, name); }

    ParameterManager pm;
};

} // namespace

TEST_F(ParameterTable, BuiltInEntriesDefaultsAndAccessors)
{
    struct Case
    {
        const char *what;
        // A check receives the table freshly initialised, so the cases do not depend on each
        // other's changes or order.
        std::function<void(ParameterManager &)> check;
    };
    const int n = 128;
    const Case cases[] = {
        {"128 entries: 29 labels and 99 parameters in their places",
         [&](ParameterManager &p) {
             // This must stop the check when it fails, as fixed positions up to 127 are read
             // below.
             ASSERT_EQ(p.m_Parameters.size(), n);
             int labels = 0;
             for (const KRZParameter &e : p.m_Parameters) {
                 labels += e.m_Type == KRZ_PARAMETER_LABEL ? 1 : 0;
             }
             EXPECT_EQ(labels, 29);
             // Entry 0 is a label without a name, so the valid accessor indexes start at 1 and 0
             // can stand for no parameter.
             const KRZParameter &first = p.m_Parameters.at(0);
             EXPECT_EQ(first.m_Type, KRZ_PARAMETER_LABEL);
             EXPECT_EQ(first.m_level, -1);
             EXPECT_TRUE(first.m_Name.isEmpty());
             EXPECT_EQ(p.m_Parameters.at(52).m_Type, KRZ_PARAMETER_LABEL);
             EXPECT_EQ(p.m_Parameters.at(52).m_Name, "Map Directory");
             EXPECT_EQ(p.m_Parameters.at(53).m_Type, KRZ_PARAMETER_DIR);
             EXPECT_EQ(p.m_Parameters.at(53).m_Name, "Map Directory");
             EXPECT_EQ(p.m_Parameters.at(53).m_Value, ProgramFolder() + "/maps/");
             EXPECT_EQ(p.m_Parameters.at(127).m_Name, "Output timeseries of GWH");
         }},
        {"a name shared with a label gives the parameter's value",
         [&](ParameterManager &p) {
             // The accessors are overloaded for an index and for a name, and the explicit QString
             // selects the one by name. The label at 52 comes first in the table, so a search that
             // did not skip labels would return its empty value.
             EXPECT_EQ(p.GetParameterValueString(QString("Map Directory")), p.GetParameterValueString(53));
             EXPECT_EQ(p.GetParameterValueString(QString("Output Directory")), ProgramFolder() + "/res/");
             // Names match in their exact case. A name that finds no parameter gives an empty text
             // and not an error.
             EXPECT_EQ(p.GetParameterValueString(QString("map directory")), "");
             EXPECT_EQ(p.GetParameterValueString(QString("Settings")), "");
         }},
        {"index 0 and index = count read as nothing and change nothing",
         [&](ParameterManager &p) {
             const QList<Value> before = Values(p);
             // 0 is a position in the table but a label, 128 is one past the end and -1 is below
             // the start. All three must behave alike.
             for (int index : {0, n, -1}) {
                 EXPECT_EQ(p.GetParameterValueString(index), "");
                 EXPECT_EQ(p.GetParameterValueDouble(index), 0.0);
                 EXPECT_EQ(p.GetParameterValueInt(index), 0);
                 EXPECT_FALSE(p.GetParameterValueBool(index));
                 EXPECT_EQ(p.GetParameterMultValueDouble(index), 0.0);
                 // Each overload of the setter is called, since each takes a different type and
                 // could miss the index check on its own.
                 p.SetParameterValue(index, QString("x"));
                 p.SetParameterValue(index, 3);
                 p.SetParameterValue(index, 2.5);
                 p.SetParameterValue(index, true);
                 p.SetParameterMultValue(index, 7.0);
             }
             ExpectSameValues(before, Values(p));
             // Entry 0 exists in the table, so a write through index 0 would have left its mark
             // here.
             EXPECT_EQ(p.m_Parameters.at(0).m_Value, "");
             EXPECT_EQ(p.m_Parameters.at(0).m_mult, 1.0);
         }},
        {"default texts of numbers, maps and multipliers",
         [&](ParameterManager &p) {
             // Numbers are held as text with up to six significant digits, so the elastic modulus
             // of 1e9 reads "1e+09".
             const QList<QPair<QString, QString>> defaults = {
                 {"End Time", "100"},          {"Elastic Modulus", "1e+09"},   {"Timestep Particle Flow", "0.001"},
                 {"SubSection Value", "1"},    {"Report particles every", "1000"}, {"Initial Stability Margin", "0.005"},
                 {"DEM", "dem.map"},           {"Road Width", "roadwidth.map"}, {"Rainfall", "rain"},
                 {"Include Channel", "0"},
             };
             for (const auto &d : defaults) {
                 const int i = IndexOf(p, d.first);
                 // A result of 0 would be the label and -1 an unknown name, so both fail here
                 // before the index is used.
                 ASSERT_GE(i, 1) << d.first.toStdString();
                 EXPECT_EQ(p.m_Parameters.at(i).m_ValueDefault, d.second) << d.first.toStdString();
                 EXPECT_EQ(p.GetParameterValueString(i), d.second) << d.first.toStdString();
             }
             const KRZParameter &manning = p.m_Parameters.at(IndexOf(p, "Manning"));
             EXPECT_TRUE(manning.m_hasmult);
             EXPECT_EQ(manning.m_mult, 1.0);
             EXPECT_EQ(manning.m_minrange, 0.001);
             EXPECT_EQ(manning.m_maxrange, 999.0);
             EXPECT_EQ(manning.m_Labels, QList<QString>{"Mannings N"});
             const KRZParameter &dem = p.m_Parameters.at(IndexOf(p, "DEM"));
             EXPECT_FALSE(dem.m_hasmult);
             EXPECT_EQ(dem.m_mult, 1.0);
             // An entry without a multiplier can hold 1 or 0 in that field: DEM has 1 and End Time
             // 0. Only m_hasmult tells whether the number means anything, and the run-file cases
             // below expect these same values.
             EXPECT_EQ(p.m_Parameters.at(IndexOf(p, "End Time")).m_mult, 0.0);
             EXPECT_TRUE(p.m_Parameters.at(IndexOf(p, "Start Time")).m_Labels.isEmpty());
             EXPECT_EQ(p.m_Parameters.at(IndexOf(p, "Channel")).m_Description,
                       "Channel network as a local drain direction map; outlet cells have the value 5");
         }},
        {"InitParameters twice: 128 entries at their defaults",
         [&](ParameterManager &p) {
             p.SetParameterValue(IndexOf(p, "End Time"), 5);
             p.SetParameterMultValue(IndexOf(p, "Manning"), 3.0);
             p.InitParameters();
             // A second call must replace the entries. If it appended them, the size would be 256.
             ASSERT_EQ(p.m_Parameters.size(), n);
             for (const KRZParameter &e : p.m_Parameters) {
                 EXPECT_EQ(e.m_Value, e.m_ValueDefault) << e.m_Name.toStdString();
             }
             EXPECT_EQ(p.GetParameterMultValueDouble(IndexOf(p, "Manning")), 1.0);
         }},
        {"SetAllDefault restores values and keeps multipliers",
         [&](ParameterManager &p) {
             const int dir = IndexOf(p, "TimeInput Directory");
             const int manning = IndexOf(p, "Manning");
             p.SetParameterValue(dir, QString("/elsewhere/"));
             p.SetParameterValue(manning, QString("other.map"));
             p.SetParameterMultValue(manning, 2.5);
             p.SetAllDefault();
             EXPECT_EQ(p.GetParameterValueString(dir), ProgramFolder() + "/time/");
             EXPECT_EQ(p.GetParameterValueString(manning), "n.map");
             // Only the value returns to its default, while the multiplier set before the call
             // stays at 2.5. Restoring both takes InitParameters.
             EXPECT_EQ(p.GetParameterMultValueDouble(manning), 2.5);
         }},
        {"switches are on for exactly 1",
         [&](ParameterManager &p) {
             const int i = IndexOf(p, "Include Erosion");
             // The text itself is compared, not its numeric value, so even "1.0" counts as off.
             const QList<QPair<QString, bool>> values = {
                 {"1", true}, {"2", false}, {"true", false}, {"", false}, {"0", false}, {"1.0", false}};
             for (const auto &v : values) {
                 p.SetParameterValue(i, v.first);
                 EXPECT_EQ(p.GetParameterValueBool(i), v.second) << v.first.toStdString();
             }
         }},
        {"values are stored as text",
         [&](ParameterManager &p) {
             const int i = IndexOf(p, "Timestep");
             p.SetParameterValue(i, 0.1);
             EXPECT_EQ(p.GetParameterValueString(i), "0.1");
             p.SetParameterValue(i, 1500000.0);
             // Six significant digits in the short form turn 1500000 into "1.5e+06", so the stored
             // text need not look like the number that was set.
             EXPECT_EQ(p.GetParameterValueString(i), "1.5e+06");
             p.SetParameterValue(i, true);
             EXPECT_EQ(p.GetParameterValueString(i), "1");
             p.SetParameterValue(i, false);
             EXPECT_EQ(p.GetParameterValueString(i), "0");
             p.SetParameterValue(i, 7);
             EXPECT_EQ(p.GetParameterValueString(i), "7");
             p.SetParameterValue(i, QString("2.5"));
             // The whole text must be an integer: "2.5" reads as 0 and is not cut to 2. Text that
             // is no number at all reads as 0 too.
             EXPECT_EQ(p.GetParameterValueInt(i), 0);
             EXPECT_EQ(p.GetParameterValueDouble(i), 2.5);
             p.SetParameterValue(i, QString("abc"));
             EXPECT_EQ(p.GetParameterValueDouble(i), 0.0);
             p.SetParameterMultValue(i, 0.25);
             EXPECT_EQ(p.GetParameterMultValueDouble(i), 0.25);
         }},
        {"a default locale with decimal commas changes no number text",
         [&](ParameterManager &p) {
             // A default-constructed QLocale takes the current default, which is kept here to be
             // put back.
             const QLocale saved;
             QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
             const int i = IndexOf(p, "Timestep");
             p.SetParameterValue(i, QString("2.5"));
             const double read = p.GetParameterValueDouble(i);
             p.SetParameterValue(i, 0.25);
             const QString written = p.GetParameterValueString(i);
             // The default locale holds for the whole process, so it is restored before the
             // checks, and both results were copied to locals for that reason.
             QLocale::setDefault(saved);
             EXPECT_EQ(read, 2.5);
             EXPECT_EQ(written, "0.25");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pm.InitParameters();
        c.check(pm);
    }
    // None of the cases may log anything, not even the reads and writes at invalid indexes.
    EXPECT_TRUE(GetMessages().isEmpty());
}

TEST_F(ParameterTable, TheDefaultsAreWrittenAsTheStoredFormat)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/krz.run";
    // The return value is 0 on success and 1 on failure, for saving as well as for loading.
    ASSERT_EQ(pm.SaveToRunFile(path), 0);
    EXPECT_EQ(ReadAll(path), GoldenDefaults());
    EXPECT_TRUE(GetMessages().isEmpty());

    // A file that cannot be created is a failure, and an existing file is kept whole.
    EXPECT_EQ(pm.SaveToRunFile(dir.path() + "/missing/krz.run"), 1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing/krz.run"));
}

TEST_F(ParameterTable, RunFileReading)
{
    // What an entry must hold after loading. The multiplier is given for entries without one as
    // well, where it stays at the 1 or 0 of the built-in table.
    struct Expect
    {
        QString name;
        QString value;
        double mult;
    };
    struct Case
    {
        const char *what;
        // The content is bytes and not text, so that line ends, NUL bytes and UTF-8 reach the
        // reader unchanged.
        QByteArray content;
        QList<Expect> values;
        QStringList messages;
        // The list expected from the file alone. An entry with a multiplier gives two items, the
        // multiplier first, and gets the multiplier 1 when the file states none.
        QList<QString> list;
    };
    const QString mult = "Could not read multiplier value in runfile for parameter : ";
    // The text contains NUL bytes, so it is kept as an array and passed on with its length, less
    // the closing NUL. Taken as a plain C string it would end at the first one.
    static const char nulLines[] = "End Time=8\0=9\nTimestep=3\0\n";
    // A line is split at its = signs into a name, a value and, where the entry has one, a
    // multiplier, and blanks around the parts are dropped. An unreadable multiplier becomes 0 with
    // a message and not the default 1. When a name comes twice, the table ends with the later
    // value.
    const Case cases[] = {
        {"an entry alone, without header or group", "Manning=x.map\n", {{"Manning", "x.map", 1.0}}, {},
         {"Manning_cal_mult=1", "Manning=x.map"}},
        {"blanks around the separators", "Manning = x.map = 2\n", {{"Manning", "x.map", 2.0}}, {},
         {"Manning_cal_mult=2", "Manning=x.map"}},
        {"an unreadable multiplier becomes 0", "Manning=x.map=abc\n", {{"Manning", "x.map", 0.0}},
         {mult + "Manning=x.map=abc"}, {"Manning_cal_mult=0", "Manning=x.map"}},
        {"an entry without multiplier ignores a third field", "DEM=dem2.map=3\n", {{"DEM", "dem2.map", 1.0}}, {},
         {"DEM=dem2.map"}},
        {"groups, unknown and wrong-case names and lines without = are skipped",
         "[Time]=5\nFoo=1\nstart time=5\nStart Time\n=5\n", {{"Start Time", "0", 0.0}}, {}, {}},
        {"a name twice: the table keeps the second, the list holds both",
         "End Time=5\nEnd Time=6\n", {{"End Time", "6", 0.0}}, {}, {"End Time=5", "End Time=6"}},
        {"the file's multiplier entry comes first", "Manning=n.map=1.5\n", {{"Manning", "n.map", 1.5}}, {},
         {"Manning_cal_mult=1.5", "Manning=n.map"}},
        {"CR LF line ends read as LF", "[Time]\r\nEnd Time=7\r\nManning=m.map=2\r\n",
         {{"End Time", "7", 0.0}, {"Manning", "m.map", 2.0}}, {}, {"End Time=7", "Manning_cal_mult=2", "Manning=m.map"}},
        {"a line ends at a NUL byte", QByteArray(nulLines, sizeof(nulLines) - 1),
         {{"End Time", "8", 0.0}, {"Timestep", "3", 0.0}}, {}, {"End Time=8", "Timestep=3"}},
        {"folders are kept verbatim, nothing opened or expanded",
         "Map Directory=../x/\nDEM=/abs/dem.map\nOutput Directory=$HOME/r;x/\nTimeInput Directory=maps/\n",
         {{"Map Directory", "../x/", 1.0},
          {"DEM", "/abs/dem.map", 1.0},
          {"Output Directory", "$HOME/r;x/", 0.0},
          {"TimeInput Directory", "maps/", 0.0}},
         {},
         {"Map Directory=../x/", "DEM=/abs/dem.map", "Output Directory=$HOME/r;x/", "TimeInput Directory=maps/"}},
        {"UTF-8 text", QString::fromUtf8("Map Directory=data/caf\xC3\xA9/maps/\n").toUtf8(),
         {{"Map Directory", QString::fromUtf8("data/caf\xC3\xA9/maps/"), 1.0}}, {},
         {QString::fromUtf8("Map Directory=data/caf\xC3\xA9/maps/")}},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + "/case.run";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(path, c.content);
        pm.InitParameters();
        // Taken after the reset, so a case cannot inherit values from the one before it.
        const QList<Value> defaults = Values(pm);

        EXPECT_EQ(pm.GetParameterListFromFile(path), c.list);
        // Each of the two readers must log the messages itself. The queue is emptied by this
        // check, so the one after loading sees only what loading added.
        EXPECT_EQ(MessageTexts(GetMessages(), 0), c.messages);
        EXPECT_EQ(pm.LoadFromRunFile(path), 0);
        EXPECT_EQ(MessageTexts(GetMessages(), 0), c.messages);
        EXPECT_TRUE(GetMessagesS().isEmpty());

        // The expected table is the defaults with the listed entries laid over them. Since the
        // whole table is compared, this also proves that skipped lines changed nothing.
        QList<Value> expected = defaults;
        for (const Expect &e : c.values) {
            const int i = Index(e.name);
            ASSERT_GE(i, 1);
            expected[i].value = e.value;
            expected[i].mult = e.mult;
        }
        ExpectSameValues(Values(pm), expected);
    }
}

TEST_F(ParameterTable, TheGoldenFileAndMissingFiles)
{
    QTemporaryDir dir;
    const QString golden = dir.path() + "/golden.run";
    WriteAll(golden, GoldenDefaults());

    // Every value comes from the file, also where the table held others.
    const QList<Value> defaults = Values(pm);
    // Every parameter is moved away from its default first. Otherwise a value that was never read
    // from the file would go unnoticed.
    for (int i = 1; i < pm.m_Parameters.size(); ++i) {
        if (pm.m_Parameters.at(i).m_Type == KRZ_PARAMETER_LABEL) {
            continue;
        }
        pm.SetParameterValue(i, QString("changed"));
        // The file stores a multiplier only for these entries, so one changed elsewhere would not
        // be restored by loading.
        if (pm.m_Parameters.at(i).m_hasmult) {
            pm.SetParameterMultValue(i, 9.0);
        }
    }
    ASSERT_EQ(pm.LoadFromRunFile(golden), 0);
    ExpectSameValues(Values(pm), defaults);
    // The same entries as the table's own list; only a multiplier's place differs.
    QList<QString> fromFile = pm.GetParameterListFromFile(golden);
    QList<QString> fromTable = pm.GetParameterList();
    // The list from the file puts a multiplier before its value, and the list from the table puts
    // it after. Sorting removes that difference, so only the contents are compared.
    std::sort(fromFile.begin(), fromFile.end());
    std::sort(fromTable.begin(), fromTable.end());
    EXPECT_EQ(fromFile, fromTable);
    EXPECT_TRUE(GetMessages().isEmpty());

    // Keys the file lacks keep the table's values and give no list entry.
    const QString partial = dir.path() + "/partial.run";
    WriteAll(partial, "[Time]\nEnd Time=50\n");
    pm.SetParameterValue(Index("Timestep"), 4);
    ASSERT_EQ(pm.LoadFromRunFile(partial), 0);
    // Loading lays the file over the table and does not reset it first, so the value set by hand
    // survives.
    EXPECT_EQ(pm.GetParameterValueString(Index("Timestep")), "4");
    EXPECT_EQ(pm.GetParameterListFromFile(partial), QList<QString>{"End Time=50"});

    const QString missing = dir.path() + "/none.run";
    const QList<Value> before = Values(pm);
    // A missing file is reported by the return value alone, and the table stays as it was.
    EXPECT_EQ(pm.LoadFromRunFile(missing), 1);
    ExpectSameValues(Values(pm), before);
    EXPECT_TRUE(GetMessages().isEmpty());
    EXPECT_TRUE(GetMessagesS().isEmpty());

    EXPECT_TRUE(pm.GetParameterListFromFile(missing).isEmpty());
    EXPECT_TRUE(GetMessages().isEmpty());
    // The list reader returns an empty list, which an empty file would give as well, so it logs a
    // message to tell the two apart.
    EXPECT_EQ(MessageTexts(GetMessagesS(), 0), QStringList{"Could not open runfile: " + missing});
}

TEST_F(ParameterTable, TheListOfTheTable)
{
    const QList<QString> list = pm.GetParameterList();
    // Labels give no items, so the list starts with the first real parameter and its positions are
    // not accessor indexes.
    EXPECT_EQ(list.at(0), "Start Time=0");
    const int manning = list.indexOf("Manning=n.map");
    ASSERT_GE(manning, 0);
    // Here the multiplier follows its value.
    EXPECT_EQ(list.at(manning + 1), "Manning_cal_mult=1");
    EXPECT_TRUE(list.contains("DEM=dem.map"));
    EXPECT_FALSE(list.contains("DEM_cal_mult=1"));
    EXPECT_TRUE(list.contains("Map Directory=" + ProgramFolder() + "/maps/"));
    // 99 values and the multipliers of 6 files and 42 maps.
    EXPECT_EQ(list.size(), 99 + 48);

    pm.SetParameterMultValue(Index("Manning"), 1.23456789);
    // Multipliers are written with six significant digits, so the digits beyond 1.23457 are lost
    // in the list.
    EXPECT_TRUE(pm.GetParameterList().contains("Manning_cal_mult=1.23457"));
}

TEST_F(ParameterTable, OverridesOfARunFile)
{
    struct Case
    {
        const char *what;
        QString overrides;
        QList<QString> list;
        QStringList messages;
    };
    // The list of the small file written below. Its Manning line has three fields and therefore
    // gives two items.
    const QList<QString> file = {"End Time=100", "Manning_cal_mult=1", "Manning=n.map"};
    // Overrides are separated by | and each replaces the item whose name, the text before =, is
    // exactly the same. They are matched against the file's list and not the table, so a parameter
    // that the file lacks is reported and not added. Multipliers are items with names of their
    // own. An empty piece between two separators is reported, but an empty string as a whole is
    // not.
    const Case cases[] = {
        {"a value replaced", "End Time=50", {"End Time=50", "Manning_cal_mult=1", "Manning=n.map"}, {}},
        {"a blank before = keeps the name from matching", "End Time = 50", file,
         {"Could not find additional parameter :End Time = 50"}},
        {"a multiplier replaced by its own name", "Manning_cal_mult=2",
         {"End Time=100", "Manning_cal_mult=2", "Manning=n.map"}, {}},
        {"an empty override between two separators", "End Time=1||Manning=a.map",
         {"End Time=1", "Manning_cal_mult=1", "Manning=a.map"}, {"Could not read additional parameter :"}},
        {"no overrides", "", file, {}},
        {"a name the file lacks, though the table knows it", "Timestep=5", file,
         {"Could not find additional parameter :Timestep=5"}},
        {"blanks around an override are stripped", "  End Time=3  ", {"End Time=3", "Manning_cal_mult=1", "Manning=n.map"},
         {}},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + "/base.run";
    WriteAll(path, "End Time=100\nManning=n.map=1\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list is returned even when an override fails, with the other overrides applied.
        EXPECT_EQ(pm.GetParameterListFromFile(path, c.overrides), c.list);
        EXPECT_EQ(MessageTexts(GetMessages(), 0), c.messages);
    }
}

TEST_F(ParameterTable, SavingAndLoadingRestoresTheTable)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/round.run";
    for (int i = 1; i < pm.m_Parameters.size(); ++i) {
        if (pm.m_Parameters.at(i).m_Type == KRZ_PARAMETER_LABEL) {
            continue;
        }
        // The position is part of the value, so entries swapped on the way would be noticed. The
        // accented letter tests the encoding, the inner blank and the slash that they are kept.
        pm.SetParameterValue(i, QString::fromUtf8("v%1 \xC3\xA9/x").arg(i));
        // The multipliers run from 1/8 down to 1/134, so they differ from each other and none
        // equals the default 1.
        pm.SetParameterMultValue(i, 1.0 / (i + 7));
    }
    ASSERT_EQ(pm.SaveToRunFile(path), 0);
    EXPECT_TRUE(GetMessages().isEmpty());

    // The second table starts from the defaults, so a changed value in it can only have come from
    // the file.
    ParameterManager fresh;
    fresh.InitParameters();
    ASSERT_EQ(fresh.LoadFromRunFile(path), 0);
    for (int i = 1; i < pm.m_Parameters.size(); ++i) {
        const KRZParameter &saved = pm.m_Parameters.at(i);
        const KRZParameter &loaded = fresh.m_Parameters.at(i);
        // Labels are not set above and keep their empty value.
        EXPECT_EQ(loaded.m_Value, saved.m_Type == KRZ_PARAMETER_LABEL ? QString() : saved.m_Value) << i;
        if (saved.m_hasmult) {
            // The file holds six significant digits, so 1/9 comes back as 0.111111. The expected
            // number takes the same way through text, which allows an exact comparison.
            EXPECT_EQ(loaded.m_mult, QString::number(saved.m_mult, 'g', 6).toDouble()) << i;
            EXPECT_NE(loaded.m_mult, 1.0) << i;
        }
    }

    // Values that the format cannot carry are written as they stand, with a warning for each.
    const QList<QPair<QString, QString>> lossy = {{"DEM", "a=b.map"}, {"Manning", " n.map "}, {"Clay", "c\nd"}};
    // Each value clashes with a different part of the format: = separates fields, blanks around a
    // field are dropped when read, and a line break ends the entry.
    for (const auto &v : lossy) {
        pm.SetParameterValue(Index(v.first), v.second);
    }
    ASSERT_EQ(pm.SaveToRunFile(path), 0);
    const QStringList warnings = MessageTexts(GetMessages(), 0);
    // The count must be right before the loop, which pairs warnings and values by position. The
    // values are therefore listed in the order in which their warnings are expected.
    ASSERT_EQ(warnings.size(), lossy.size());
    for (int i = 0; i < lossy.size(); ++i) {
        // The blank after the name keeps a longer name with the same beginning from matching.
        EXPECT_TRUE(warnings.at(i).contains("parameter " + lossy.at(i).first + " ")) << warnings.at(i).toStdString();
    }
    // The value is written as it stands. Read back, this line would give "a", since DEM takes no
    // multiplier and its third field is ignored.
    EXPECT_TRUE(ReadAll(path).contains("\nDEM=a=b.map\n"));
}
