/*
 * Checks how TreeModel turns indented, tab-separated text into a tree, and how TreeItem reports
 * its children, row and values. Outline walks a model through the public index, rowCount and data
 * calls and writes it back as indented lines, so a table of input texts can be compared with plain
 * string lists. Each model of that table also goes through Qt's own model tester before it is
 * compared.
 */
#include "interface/widgets/treemodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "interface/widgets/treeitem.h"
#include "support/modeltester.h"

namespace {

// The tree as "text" lines, children indented by two blanks per level; values joined by "|".
QStringList Outline(const TreeModel &m, const QModelIndex &parent = QModelIndex(), const QString &indent = "")
{
    QStringList out;
    for (int r = 0; r < m.rowCount(parent); ++r) {
        QStringList values;
        // The column count belongs to the parent, so a child's surplus values are not seen: France
        // has the value 33, but Europe has one value and the line reads "France".
        for (int c = 0; c < m.columnCount(parent); ++c) {
            const QVariant v = m.data(m.index(r, c, parent), Qt::DisplayRole);
            if (v.isValid()) {
                values << v.toString();
            }
        }
        out << indent + values.join('|');
        // Children are asked for under column 0 only; an index in another column reports no rows.
        out << Outline(m, m.index(r, 0, parent), indent + "  ");
    }
    return out;
}

} // namespace

TEST(TreeModel, LinesBecomeNodesByIndentation)
{
    const struct
    {
        const char *name;
        QString text;
        QStringList outline;
    } cases[] = {
        // Children show as many columns as their parent has values.
        {"regions with countries", "Europe\n  France\t33\n  Spain\t34\nAsia\tAS\n  Japan\t81",
         {"Europe", "  France", "  Spain", "Asia|AS", "  Japan|81"}},
        {"blank and blank-only lines, tab runs", "\nA\t\t1\n   \n\nB\tx y\t\t2\n",
         {"A|1", "B|x y"}},
        {"a first indented line stays on top", "  first\n second\nthird",
         {"first", "  second", "third"}},
        {"indents 0, 4, 2", "zero\n    four\n  two", {"zero", "  four", "two"}},
        {"tabs do not indent", "\tone\n\ttwo", {"one", "two"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TreeModel m(c.text, "Name", "Code");
        // Must exist before the tester, which checks the model while it is constructed and in
        // Warning mode reports through Qt's log instead of aborting.
        krztest::ModelTesterFindings findings;
        {
            QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
        }
        EXPECT_TRUE(findings.Texts().isEmpty()) << findings.Texts().join("\n").toStdString();
        EXPECT_EQ(Outline(m), c.outline);
    }
}

TEST(TreeModel, RolesFlagsAndHeaders)
{
    TreeModel m("Europe\tEU\n  France\t33", "Name", "Code");
    const QModelIndex europe = m.index(0, 0);
    const QModelIndex france = m.index(0, 1, europe);
    EXPECT_EQ(m.data(france, Qt::DisplayRole).toString(), QString("33"));
    EXPECT_FALSE(m.data(france, Qt::EditRole).isValid());
    // Top-level rows have two columns from the headers, so column 1 is a valid cell here but has
    // no value to show.
    TreeModel oneValue("Asia", "Name", "Code");
    EXPECT_FALSE(oneValue.data(oneValue.index(0, 1), Qt::DisplayRole).isValid()) << "Asia has one value";
    EXPECT_EQ(m.flags(france), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(m.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QString("Name"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QString("Code"));
    EXPECT_FALSE(m.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(m.parent(france), europe);
    EXPECT_FALSE(m.parent(europe).isValid());
    EXPECT_FALSE(m.index(5, 0).isValid());
    EXPECT_EQ(m.rowCount(m.index(0, 1)), 0);
}

TEST(TreeItem, ChildrenRowsAndValues)
{
    TreeItem root({QString("a"), QString("b")});
    auto *child = new TreeItem({QString("c")}, &root);
    root.appendChild(child);
    // Names root as its parent but is never appended, so root cannot find it and its row is -1. A
    // root without a parent reports 0.
    TreeItem stray({}, &root);
    EXPECT_EQ(root.child(0), child);
    EXPECT_EQ(root.child(1), nullptr);
    EXPECT_EQ(root.child(-1), nullptr);
    EXPECT_EQ(child->row(), 0);
    EXPECT_EQ(root.row(), 0);
    EXPECT_EQ(stray.row(), -1);
    EXPECT_FALSE(child->data(1).isValid());
    EXPECT_EQ(root.columnCount(), 2);
}
