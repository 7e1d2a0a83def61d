/*
 * Operates the coordinate system chooser through its two lists, its search box and its buttons,
 * and compares the chosen projection, the labels and the stored recent codes. The widget reads the
 * global KRZ_CRSTable and the recent file while it is constructed, so both must be in place before
 * a test creates one. The fixture loads a small table from a temporary CSV and clears both before
 * and after each test. Dialogs that block are answered by callbacks armed beforehand.
 */
#include "interface/widgets/crsselectwidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "interface/widgets/treemodel.h"
#include "support/messagelog.h"
#include "support/modaldialog.h"

namespace {

// The file lies beside the test program and not in the temporary folder, so it outlives a test
// unless the fixture removes it.
QString FreqPath()
{
    return QCoreApplication::applicationDirPath() + "/crsfeq.ini";
}

QString ReadFreq()
{
    QFile f(FreqPath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Tells a file that was never written from one that is empty.
        return "<missing>";
    }
    return QString::fromUtf8(f.readAll());
}

void WriteFreq(const QString &text)
{
    QFile f(FreqPath());
    // A fatal assertion leaves only the function it stands in, and needs that function to return
    // void. After a failure in one of these helpers the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    f.write(text.toUtf8());
}

// Column 1 (the code) of every row of a list, as shown.
QStringList Codes(const QAbstractItemModel *m)
{
    QStringList codes;
    for (int r = 0; r < m->rowCount(); ++r) {
        codes << m->data(m->index(r, 1), Qt::DisplayRole).toString().trimmed();
    }
    return codes;
}

// Returns the first match, which matters in the recent list, where 4326 can stand twice. The index
// belongs to the model passed in, so it must be the one the view shows: the proxy for the full
// list, m_DataModelFreq for the recent one. Without a match the index is invalid, and the click
// helpers reject it.
QModelIndex RowWithCode(const QAbstractItemModel *m, const QString &code)
{
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->data(m->index(r, 1), Qt::DisplayRole).toString().trimmed() == code) {
            return m->index(r, 0);
        }
    }
    return QModelIndex();
}

void Click(QTreeView *view, const QModelIndex &index)
{
    ASSERT_TRUE(index.isValid());
    // Item views take mouse events on their viewport, and visualRect uses its coordinates. The row
    // needs a laid-out place on screen, hence the show() in the tests that click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void DoubleClick(QTreeView *view, const QModelIndex &index)
{
    ASSERT_TRUE(index.isValid());
    const QPoint at = view->visualRect(index).center();
    // The plain click comes first, as with a real mouse, so the double click lands on a row that
    // has just been pressed.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void Press(QToolButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// The header row, the source row, then five systems (one unknown to GDAL).
class Chooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        krztest::EnsureLog();
        // The result is dropped on purpose: it takes messages left by earlier tests out of the
        // log.
        GetMessages();
        QFile::remove(FreqPath());
        ASSERT_TRUE(dir.isValid());
        LoadTable("EPSG,Name\nsource,generated\n32631,WGS 84 / UTM zone 31N\n2154,RGF93 / Lambert-93\n"
                  "3857,WGS 84 / Pseudo-Mercator\n27700,OSGB 1936 / British National Grid\n99999,Nowhere\n");
    }
    void TearDown() override
    {
        // The table is global and would otherwise carry its rows into the next test.
        KRZ_CRSTable.Empty();
        QFile::remove(FreqPath());
    }
    void LoadTable(const QString &csv)
    {
        const QString path = dir.path() + "/pcs.csv";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write(csv.toUtf8());
        // Closing flushes the text to disk before the table reads the file by its path.
        f.close();
        // Emptied first, so that a second call within a test replaces the rows of SetUp.
        KRZ_CRSTable.Empty();
        ASSERT_TRUE(KRZ_CRSTable.LoadFromFileCSV(path));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Chooser, OpeningForASystemRecordsItsGeographicCode)
{
    {
        CRSSelectWidget w;
        // Opening the chooser without a file creates one that holds only the heading.
        EXPECT_EQ(ReadFreq(), QString("[Frequent CRS]\n"));
        EXPECT_EQ(Codes(w.m_DataModelFreq), QStringList({"4326", "4322", "4760"}));
        w.SetCurrentCRS(GeoProjection::GetFromEPSG(32631), -99999);
        // With -99999 as the second argument the recorded code is 4326, the geographic system
        // beneath UTM zone 31N, and not 32631.
        EXPECT_EQ(ReadFreq(), QString("[Frequent CRS]\n4326\n"));
        EXPECT_EQ(w.m_Selected->text(), QString("Current: WGS 84 / UTM zone 31N"));
        EXPECT_TRUE(w.m_SelectedDescription->text().startsWith("Description: PROJCS"));
    }
    CRSSelectWidget again;
    // The three fixed entries come first and the file's codes follow without a check for
    // duplicates, so 4326 appears twice. The first widget is gone by now, so the code can only
    // come from the file.
    EXPECT_EQ(Codes(again.m_DataModelFreq), QStringList({"4326", "4322", "4760", "4326"}));
    EXPECT_EQ(Codes(again.m_DataModel), QStringList({"32631", "2154", "3857", "27700", "99999"}));
}

TEST_F(Chooser, TheRecentListShowsKnownCodesAndTheFileKeepsTen)
{
    // Of these 14 lines the list shows the 12 known codes after its three fixed ones, 15 in all.
    // The file is rewritten with the first ten numbers: the text line is dropped, 99998 stays
    // although it is unknown, and 31370, 2056 and 4326 fall off the end.
    WriteFreq("[Frequent CRS]\n2154\n99998\nnot a code\n3857\n27700\n32631\n32632\n32633\n4258\n3035\n28992\n31370\n2056\n"
              "4326\n");
    CRSSelectWidget w;
    const QStringList expected = {"4326", "4322", "4760", "2154",  "3857",  "27700", "32631", "32632",
                                  "32633", "4258", "3035", "28992", "31370", "2056",  "4326"};
    EXPECT_EQ(Codes(w.m_DataModelFreq), expected);
    EXPECT_EQ(ReadFreq(), QString("[Frequent CRS]\n2154\n99998\n3857\n27700\n32631\n32632\n32633\n4258\n3035\n28992\n"));

    // A code already listed keeps its place; a new one goes first.
    w.SetCurrentCRS(GeoProjection::GetFromEPSG(3857), 3857);
    EXPECT_TRUE(ReadFreq().startsWith("[Frequent CRS]\n2154\n"));
    w.SetCurrentCRS(GeoProjection::GetFromEPSG(5514), 5514);
    EXPECT_TRUE(ReadFreq().startsWith("[Frequent CRS]\n5514\n2154\n"));
}

TEST_F(Chooser, SearchFiltersNamesInAnyCaseAndSortsCodesAsText)
{
    LoadTable("EPSG,Name\nsource,generated\n32631,WGS 84 / UTM zone 31N\n2154,RGF93 / Lambert-93\n"
              "3857,WGS 84 / Pseudo-Mercator\n4978,geocentric wgs\n");
    CRSSelectWidget w;
    w.m_SearchEdit->setText("wgs");
    EXPECT_EQ(Codes(w.m_proxyModel), QStringList({"32631", "3857", "4978"}));
    w.m_SearchEdit->setText("");
    // As text 32631 comes before 3857, because 2 is less than 8 in the second place; by number it
    // would be the other way round.
    EXPECT_EQ(Codes(w.m_proxyModel), QStringList({"2154", "32631", "3857", "4978"}));
}

TEST_F(Chooser, SelectAppliesTheLastClickedRowOnly)
{
    CRSSelectWidget w;
    w.show();
    const QString start = w.m_Selected->text();
    // Nothing has been clicked yet, so Select must leave the current system alone.
    Press(w.m_SelectButton);
    EXPECT_EQ(w.m_Selected->text(), start);

    Click(w.m_TreeViewFrequent, RowWithCode(w.m_DataModelFreq, "4322"));
    Press(w.m_SelectButton);
    EXPECT_EQ(w.GetCurrentProjection().GetEPSG(), 4322);

    // The clicked row is hidden by a later search: Select does nothing, and
    // another row that took its place is not applied.
    Click(w.m_TreeViewAll, RowWithCode(w.m_proxyModel, "2154"));
    w.m_SearchEdit->setText("WGS");
    Press(w.m_SelectButton);
    EXPECT_EQ(w.GetCurrentProjection().GetEPSG(), 4322);

    // A row that stays listed is still found after re-sorting.
    w.m_SearchEdit->setText("");
    Click(w.m_TreeViewAll, RowWithCode(w.m_proxyModel, "27700"));
    // Only "RGF93 / Lambert-93" has no "o", so 2154 disappears and 27700 moves from row 1 to row
    // 0. Select must follow the clicked row, not its old number.
    w.m_SearchEdit->setText("o");
    Press(w.m_SelectButton);
    EXPECT_EQ(w.GetCurrentProjection().GetName(), GeoProjection::GetFromEPSG(27700).GetName());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Chooser, DoubleClickAppliesAndUnknownCodesAreReported)
{
    CRSSelectWidget w;
    w.show();
    DoubleClick(w.m_TreeViewAll, RowWithCode(w.m_proxyModel, "3857"));
    EXPECT_EQ(w.GetCurrentProjection().GetName(), QString("WGS 84 / Pseudo-Mercator"));
    EXPECT_TRUE(w.isVisible());

    // Shared pointers captured by value keep the texts alive for as long as the callback exists.
    auto title = std::make_shared<QString>();
    auto text = std::make_shared<QString>();
    auto seen = krztest::WhenModal<QMessageBox>([title, text](QMessageBox *b) {
        *title = b->windowTitle();
        *text = b->text();
        b->accept();
    });
    DoubleClick(w.m_TreeViewAll, RowWithCode(w.m_proxyModel, "99999"));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*title, QString("Error"));
    // There are two spaces before 99999 but one where the code is empty, as in the last test, so
    // the second space comes with the code's own text.
    EXPECT_EQ(*text, QString("Could not parse EPSG code:  99999"));
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Could not parse EPSG code:  99999", 0));
    // The failed choice leaves the system applied before it.
    EXPECT_EQ(w.GetCurrentProjection().GetName(), QString("WGS 84 / Pseudo-Mercator"));
}

TEST_F(Chooser, GenericOkAndCancel)
{
    {
        CRSSelectWidget w;
        // Read after construction, which itself writes the file. Choosing the generic system must
        // add nothing to it.
        const QString before = ReadFreq();
        auto seen = krztest::WhenModal<CRSSelectWidget>([](CRSSelectWidget *d) {
            Press(d->m_SelectGenericButton);
            // The button is found by its exact caption.
            for (QPushButton *b : d->findChildren<QPushButton *>()) {
                if (b->text() == "Ok") {
                    b->click();
                }
            }
        });
        // exec() blocks until the callback, running inside its event loop, clicks Ok. 1 is
        // QDialog's accepted result and 0 its rejected one.
        EXPECT_EQ(w.exec(), 1);
        EXPECT_TRUE(*seen);
        EXPECT_TRUE(w.GetCurrentProjection().IsGeneric());
        EXPECT_TRUE(w.GetCurrentProjection().IsValid());
        EXPECT_EQ(w.m_Selected->text(), QString("Current: KRZ_GENERIC"));
        EXPECT_EQ(w.m_SelectedDescription->text(), QString("Description: KRZ_GENERIC"));
        EXPECT_EQ(ReadFreq(), before);
    }
    CRSSelectWidget w;
    auto seen = krztest::WhenModal<CRSSelectWidget>([](CRSSelectWidget *d) {
        // A row is applied before Cancel, to show that exec() still reports a rejection.
        DoubleClick(d->m_TreeViewAll, RowWithCode(d->m_proxyModel, "2154"));
        for (QPushButton *b : d->findChildren<QPushButton *>()) {
            if (b->text() == "Cancel") {
                b->click();
            }
        }
    });
    EXPECT_EQ(w.exec(), 0);
    EXPECT_TRUE(*seen);
}

TEST_F(Chooser, AnEmptyTableOrShortRowsGiveEmptyTexts)
{
    KRZ_CRSTable.Empty();
    {
        CRSSelectWidget w;
        EXPECT_EQ(w.m_DataModel->rowCount(), 0);
    }
    // A row with only a code: its name is empty, and the list shows no code to choose.
    LoadTable("EPSG,Name\nsource,generated\n2154\n");
    CRSSelectWidget w;
    w.show();
    ASSERT_EQ(w.m_DataModel->rowCount(), 1);
    EXPECT_EQ(w.m_DataModel->data(w.m_DataModel->index(0, 1), Qt::DisplayRole).toString(), QString());
    auto text = std::make_shared<QString>();
    auto seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    // The row has no code to look up, so it is taken by position.
    DoubleClick(w.m_TreeViewAll, w.m_proxyModel->index(0, 0));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*text, QString("Could not parse EPSG code: "));
}
