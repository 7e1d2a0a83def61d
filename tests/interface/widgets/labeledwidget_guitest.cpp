/*
 * Checks that QLabeledWidget and QVLabeledWidget place a text label before a given widget, side by
 * side or stacked, and that both take ownership of that widget. The layout holds the label at item
 * 0 and the widget at item 1, which the tests rely on.
 */
#include "interface/widgets/labeledwidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSpinBox>

namespace {

// Gives null if item 0 is a widget of another type, so callers assert on the result before using
// it.
QLabel *LabelOf(QLayout *layout) { return qobject_cast<QLabel *>(layout->itemAt(0)->widget()); }

} // namespace

TEST(LabeledWidgets, LabelLeftOfOrAboveTheWidget)
{
    // Created without a parent and never deleted here, because the row deletes it.
    auto *spin = new QSpinBox();
    QLabeledWidget row("Min", spin);
    EXPECT_EQ(row.parentWidget(), nullptr);
    EXPECT_EQ(row.layout(), row.m_Layout);
    ASSERT_EQ(row.m_Layout->count(), 2);
    ASSERT_NE(LabelOf(row.m_Layout), nullptr);
    EXPECT_EQ(LabelOf(row.m_Layout)->text(), QString("Min"));
    EXPECT_EQ(row.m_Layout->itemAt(1)->widget(), spin);
    EXPECT_EQ(row.m_Layout->stretch(0), 0);
    EXPECT_EQ(row.m_Layout->stretch(1), 0);
    // Geometry is meaningful only once the layout has run, which showing the widget brings about.
    row.show();
    EXPECT_LT(LabelOf(row.m_Layout)->geometry().right(), spin->geometry().left());

    auto *below = new QSpinBox();
    QVLabeledWidget column("", below);
    // An empty title still produces a label, so the widget stays at item 1.
    ASSERT_EQ(column.m_Layout->count(), 2);
    ASSERT_NE(LabelOf(column.m_Layout), nullptr);
    EXPECT_TRUE(LabelOf(column.m_Layout)->text().isEmpty());
    column.show();
    EXPECT_LE(LabelOf(column.m_Layout)->geometry().bottom(), below->geometry().top());
    EXPECT_EQ(column.m_Layout->direction(), QBoxLayout::TopToBottom);
}

TEST(LabeledWidgets, DeletingTakesLabelAndWidget)
{
    auto *spin = new QSpinBox();
    auto *row = new QLabeledWidget("Max", spin);
    // A QPointer turns null when its object is destroyed, so it can be checked after the delete,
    // where a raw pointer would dangle.
    QPointer<QSpinBox> watchSpin(spin);
    QPointer<QLabel> watchLabel(LabelOf(row->m_Layout));
    auto *column = new QVLabeledWidget("Top", new QSpinBox());
    QPointer<QLabel> watchColumnLabel(LabelOf(column->m_Layout));
    delete row;
    delete column;
    EXPECT_TRUE(watchSpin.isNull());
    EXPECT_TRUE(watchLabel.isNull());
    EXPECT_TRUE(watchColumnLabel.isNull());
}
