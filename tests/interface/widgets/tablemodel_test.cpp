/*
 * Exercises a Qt item model that presents a MatrixTable belonging to the caller: reading, editing,
 * headers, inserting and removing rows, and replacing the whole content. The fixture's Use wraps a
 * table in a new model and attaches Qt's model tester, which checks the model's consistency as its
 * signals arrive. TearDown then judges the collected findings, so a test can fail there although
 * its own checks passed.
 */
#include "interface/widgets/tablemodel.h"

#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "io/table/matrixtable.h"
#include "support/modeltester.h"

namespace {

// Rows of the given widths, cell (r, c) holding "r,c".
std::unique_ptr<MatrixTable> RaggedTable(std::initializer_list<int> widths)
{
    auto t = std::make_unique<MatrixTable>();
    int r = 0;
    for (int w : widths) {
        // Rows and cells are plain heap pointers placed straight into the table's storage; nothing
        // is padded, so the rows really differ in length.
        auto *row = new QVector<QString *>();
        for (int c = 0; c < w; ++c) {
            row->append(new QString(QString("%1,%2").arg(r).arg(c)));
        }
        t->m_Data.append(row);
        ++r;
    }
    return t;
}

QStringList ColumnZero(const TableModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        out << m.data(m.index(r, 0)).toString();
    }
    return out;
}

class TableModelTest : public ::testing::Test
{
protected:
    void Use(MatrixTable *t)
    {
        // The tester observes the old model, so it has to go before that model is replaced. Tests
        // that call Use in a loop depend on this order.
        tester.reset();
        model = std::make_unique<TableModel>(t);
        // In warning mode a broken rule is logged instead of ending the test, which lets TearDown
        // allow one known finding and reject the rest.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override
    {
        tester.reset();
        // The one finding allowed: an invalid index is enabled, as the table views expect.
        for (const QString &f : findings.Texts()) {
            EXPECT_TRUE(f.contains("flags == Qt::ItemIsDropEnabled || flags == 0")) << f.toStdString();
        }
    }
    // Members are destroyed in reverse order: the tester first, then the model it watches, and the
    // findings last.
    krztest::ModelTesterFindings findings;
    std::unique_ptr<TableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(TableModelTest, RaggedRowsShowTheLongestWidthAndMissingCellsAsEmpty)
{
    // The longest row is the middle one, so a width taken from the first or the last row would be
    // noticed.
    auto t = RaggedTable({3, 5, 4});
    Use(t.get());
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->data(model->index(1, 4)).toString(), QString("1,4"));
    EXPECT_EQ(model->data(model->index(0, 4), Qt::EditRole).toString(), QString(""));
    EXPECT_FALSE(model->data(model->index(0, 1), Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model->flags(model->index(0, 4)) & Qt::ItemIsEditable);
    // This is the value that causes the one tester finding TearDown lets through.
    EXPECT_EQ(model->flags(QModelIndex()), Qt::ItemIsEnabled);
}

TEST_F(TableModelTest, AnEditOfAMissingCellIsKept)
{
    auto t = RaggedTable({3, 5, 4});
    Use(t.get());
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    const struct
    {
        const char *name;
        int row, col, role;
        bool result;
    } cases[] = {
        {"present cell", 1, 2, Qt::EditRole, true},
        {"beyond the row's end", 0, 4, Qt::EditRole, true},
        {"display role", 1, 1, Qt::DisplayRole, false},
    };
    // Row 0 has cells 0 to 2, so writing column 4 succeeds only if the row grows up to that
    // column. The refused display-role edit must leave both the cell and the signal count
    // untouched.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        changed.clear();
        EXPECT_EQ(model->setData(model->index(c.row, c.col), "new", c.role), c.result);
        EXPECT_EQ(changed.count(), c.result ? 1 : 0);
        EXPECT_EQ(t->GetValueStringQ(c.row, c.col) == "new", c.result);
    }
    EXPECT_FALSE(model->setData(QModelIndex(), "x", Qt::EditRole));
    // Filling up the short row stops at the edited column, so the table is no wider than before.
    EXPECT_EQ(t->GetNumberOfCols(), 5);
}

TEST_F(TableModelTest, HeadersAreTitlesOrSectionNumbers)
{
    auto t = RaggedTable({3, 3});
    t->SetColumnTitle(0, QString("title"));
    // Gives column 1 a title entry that nobody filled, while section 2 lies beyond the list. Both
    // cases fall back to the section number.
    t->m_ColumnTitles.resize(2);
    t->SetRowTitle(1, QString("second"));
    Use(t.get());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString("title"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QString("1"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QString("2"));
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QString("0"));
    EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), QString("second"));
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
}

TEST_F(TableModelTest, ATableWithoutRowsHasNoRowsAndNoColumns)
{
    MatrixTable t;
    Use(&t);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
    EXPECT_FALSE(model->removeRows(0, 1));
    // Position 0 equals the row count here, so inserting at the end is allowed even in an empty
    // table.
    EXPECT_TRUE(model->insertRows(0, 1));
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(TableModelTest, RemovalTakesOnlyPresentRows)
{
    const struct
    {
        const char *name;
        int position, count;
        bool result;
        QStringList left;
        int announcedFirst, announcedLast;
    } cases[] = {
        {"rows 1 to 2 of five", 1, 2, true, {"0,0", "3,0", "4,0"}, 1, 2},
        {"past the end", 3, 5, true, {"0,0", "1,0", "2,0"}, 3, 4},
        {"none present", 5, 2, false, {"0,0", "1,0", "2,0", "3,0", "4,0"}, -1, -1},
        {"negative position", -1, 2, false, {"0,0", "1,0", "2,0", "3,0", "4,0"}, -1, -1},
    };
    // A range is cut to the rows that exist: position 3 with count 5 asks for rows 3 to 7 and
    // removes 3 to 4. With nothing to remove, or a negative position, the call fails and must not
    // announce anything; -1 in the last two fields stands for that.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto t = RaggedTable({2, 2, 2, 2, 2});
        t->SetRowTitle(1, QString("one"));
        Use(t.get());
        QSignalSpy announced(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
        EXPECT_EQ(model->removeRows(c.position, c.count), c.result);
        EXPECT_EQ(ColumnZero(*model), c.left);
        ASSERT_EQ(announced.count(), c.announcedFirst < 0 ? 0 : 1);
        if (c.announcedFirst >= 0) {
            // Argument 0 of the signal is the parent index; 1 and 2 are the first and last row,
            // both included.
            EXPECT_EQ(announced.at(0).at(1).toInt(), c.announcedFirst);
            EXPECT_EQ(announced.at(0).at(2).toInt(), c.announcedLast);
        }
        // Titles stay by position.
        EXPECT_EQ(t->GetRowTitleQ(1), QString("one"));
    }
}

TEST_F(TableModelTest, InsertedRowsKeepTheTableWidth)
{
    auto t = RaggedTable({3, 5, 4});
    Use(t.get());
    // Two rows at 1 turn three rows into five, so position 5 is the end and appends. The new rows
    // are then 1, 2 and 5, and with six rows position 7 is out of range.
    EXPECT_TRUE(model->insertRows(1, 2));
    EXPECT_TRUE(model->insertRows(5, 1));
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->columnCount(), 5);
    for (int r : {1, 2, 5}) {
        EXPECT_EQ(t->m_Data.at(r)->size(), 5) << r;
    }
    EXPECT_EQ(ColumnZero(*model), QStringList({"0,0", "", "", "1,0", "2,0", ""}));
    EXPECT_FALSE(model->insertRows(7, 1));
    EXPECT_FALSE(model->insertRows(-1, 1));
    EXPECT_EQ(model->rowCount(), 6);
}

TEST_F(TableModelTest, SetAllDataCopiesAnotherTableAndResetsForItsOwn)
{
    auto own = RaggedTable({2, 2});
    Use(own.get());
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

    auto other = RaggedTable({1, 1, 3});
    other->SetColumnTypesActive(true);
    other->SetColumnType(2, 4);
    other->SetColumnTitle(1, QString("b"));
    other->SetRowTitle(2, QString("r2"));
    model->SetAllData(other.get());
    EXPECT_EQ(reset.count(), 1);
    // The content is replaced inside the model's own table; the model does not switch to the other
    // object.
    EXPECT_EQ(model->getList(), own.get());
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(own->GetValueStringQ(2, 2), QString("2,2"));
    EXPECT_TRUE(own->m_HasColumnTypes);
    EXPECT_EQ(own->GetColumnType(2), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QString("b"));
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), QString("r2"));
    // The source stays the caller's.
    other.reset();
    EXPECT_EQ(own->GetValueStringQ(0, 0), QString("0,0"));

    // Writing to the table directly bypasses the model, so views learn of it through a reset.
    // Passing the model's own table asks for just that, and its content must survive: emptying the
    // target before copying would lose it.
    own->SetValue(0, 0, QString("changed past the model"));
    model->SetAllData(own.get());
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QString("changed past the model"));
}
