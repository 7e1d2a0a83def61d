/*
 * Checks how a model reads its "name=value" options as text, double and int, and which of these
 * reads leave a message. The fixture puts a list into the model under its state mutex, and the
 * tests follow their reads with GetMessages(), which also empties the log, so that a message
 * belongs to the read just made. One test repeats number reads under a German default locale, and
 * the last feeds the model the parameter table's own list.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

#include "common/error/krzerror.h"
#include "model/model.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/openglclmanager.h"
#include "support/messagelog.h"
#include "support/qtprint.h"

namespace {

using krztest::EnsureLog;
using krztest::MessageTexts;

class Options : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLog();
        // Drains what is already logged, so that the first check sees only messages of its own
        // test.
        GetMessages();
    }
    void TearDown() override { model.Destroy(); }

    void Use(const QList<QString> &options)
    {
        QMutexLocker lock(&model.m_ModelStateMutex);
        model.m_Options = options;
    }

    OpenGLCLManager manager;
    ParameterManager parameters;
    KRZModel model{&manager, &parameters};
};

// Several entries fix a lookup rule: of two "End Time" entries the first counts, the blank before
// "Timestep" hides that entry from a lookup, and "DEM=a.map=2" gives only "a.map", the text
// between the first two equals signs.
const QList<QString> list = {"End Time=100", " Timestep=5", "DEM=a.map=2", "Report every=2.9", "Big=1e3",
                             "Neg=-2.9", "Word=abc", "NaN=nan", "Inf=inf", "Huge=1e20", "Blank= 4.5 ",
                             "Empty=", "End Time=50", "Manning_cal_mult=1.5"};

} // namespace

TEST_F(Options, Lookups)
{
    struct Case
    {
        const char *name;
        QString text;
        double real;
        int integer;
        bool intMessage;
    };
    const Case cases[] = {
        {"End Time", "100", 100.0, 100, false},
        {" End Time ", "100", 100.0, 100, false},
        {"Timestep", "", 0.0, 0, false},
        {"DEM", "a.map", 0.0, 0, true},
        {"Report every", "2.9", 2.9, 2, false},
        {"Big", "1e3", 1000.0, 1000, false},
        {"Neg", "-2.9", -2.9, -2, false},
        {"Word", "abc", 0.0, 0, true},
        {"Inf", "inf", HUGE_VAL, 0, true},
        {"Huge", "1e20", 1e20, 0, true},
        {"Blank", " 4.5 ", 4.5, 4, false},
        {"Empty", "", 0.0, 0, true},
        {"Missing", "", 0.0, 0, false},
        {"end time", "", 0.0, 0, false},
        {"Manning_cal_mult", "1.5", 1.5, 1, false},
    };
    Use(list);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.GetOptionString(c.name), c.text);
        EXPECT_EQ(model.GetOptionDouble(c.name), c.real);
        // Neither the text read nor the double read reports anything, even for "abc"; a message
        // can come only from the int read below.
        EXPECT_TRUE(GetMessages().isEmpty());
        EXPECT_EQ(model.GetOptionInt(c.name), c.integer);
        QStringList expected;
        if (c.intMessage) {
            QString entry;
            for (const QString &e : list) {
                // The asked name is trimmed but the entry's is not, so " End Time " matches "End
                // Time=100".
                if (e.split('=').at(0) == QString(c.name).trimmed()) {
                    entry = e;
                    break;
                }
            }
            expected << "Could not read value for parameter " + QString(c.name) + " : " + entry;
        }
        EXPECT_EQ(MessageTexts(GetMessages(), 0), expected);
    }

    // "nan" reads as a number but has no int value.
    EXPECT_TRUE(std::isnan(model.GetOptionDouble("NaN")));
    EXPECT_EQ(model.GetOptionInt("NaN"), 0);
    EXPECT_EQ(MessageTexts(GetMessages(), 0), QStringList{"Could not read value for parameter NaN : NaN=nan"});
}

TEST_F(Options, NumbersReadTheSameUnderADecimalCommaLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Use({"Timestep=2.5", "Comma=2,5"});
    const double point = model.GetOptionDouble("Timestep");
    const double comma = model.GetOptionDouble("Comma");
    // The default locale is process-wide, so it is put back before the checks.
    QLocale::setDefault(saved);
    EXPECT_EQ(point, 2.5);
    EXPECT_EQ(comma, 0.0);
}

TEST_F(Options, TheTablesListIsWhatARunReads)
{
    parameters.InitParameters();
    Use(parameters.GetParameterList());
    EXPECT_EQ(model.GetOptionDouble("End Time"), 100.0);
    EXPECT_EQ(model.GetOptionInt("Report particles every"), 1000);
    EXPECT_EQ(model.GetOptionInt("Include Channel"), 0);
    EXPECT_EQ(model.GetOptionString("Manning"), "n.map");
    EXPECT_EQ(model.GetOptionDouble("Manning_cal_mult"), 1.0);
    EXPECT_TRUE(GetMessages().isEmpty());
}
