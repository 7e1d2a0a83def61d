/*
 * Drives the fill and line style combo boxes by item text and checks the style they then hold, the
 * change signals they send and the pixels the closed box paints. Styles are compared as compact
 * JSON, so one string comparison covers what Save writes. Colour dialogs block inside the choice
 * that opens them, so their answer is arranged before that choice is made.
 */
#include "interface/widgets/fillstylecombobox.h"
#include "interface/widgets/linestylecombobox.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "support/modaldialog.h"

namespace {

template <typename Style>
QByteArray Json(const Style &s)
{
    QJsonObject o;
    s.Save(&o);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A user's choice of the item with this text.
void Choose(QComboBox &box, const QString &text)
{
    // findText gives -1 for an unknown text, and setCurrentIndex(-1) would quietly clear the
    // selection. The assertion leaves this helper alone; the calling test runs on.
    const int i = box.findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box.setCurrentIndex(i);
}

} // namespace

TEST(StyleBoxes, ListPresetsThenTheThreeActions)
{
    FillStyleComboBox fill;
    LineStyleComboBox line;
    ASSERT_EQ(fill.count(), 17);
    ASSERT_EQ(line.count(), 15);
    for (QComboBox *box : {static_cast<QComboBox *>(&fill), static_cast<QComboBox *>(&line)}) {
        // The last three items are the actions, which leaves 17 - 3 = 14 fill presets and 15 - 3 =
        // 12 line presets, numbered from 0.
        const int presets = box->count() - 3;
        for (int n = 0; n < presets; ++n) {
            EXPECT_EQ(box->itemText(n), QString::number(n));
            EXPECT_EQ(box->itemData(n).toInt(), n);
        }
        EXPECT_EQ(box->itemText(presets), QString("Select Color1"));
        EXPECT_EQ(box->itemText(presets + 1), QString("Select Color2"));
        EXPECT_EQ(box->itemText(presets + 2), QString("Toggle Background"));
        // The actions share -1 as data, a value no preset number can take.
        for (int k = presets; k < box->count(); ++k) {
            EXPECT_EQ(box->itemData(k).toInt(), -1);
        }
        QStyleOptionViewItem option;
        EXPECT_EQ(box->itemDelegate()->sizeHint(option, box->model()->index(0, 0)), QSize(200, 35));
        EXPECT_EQ(box->itemDelegate()->sizeHint(option, box->model()->index(presets, 0)), QSize(200, 35));
    }
    EXPECT_EQ(Json(fill.GetCurrentGradient()), Json(GetDefaultFillStyle(0)));
    EXPECT_EQ(Json(line.GetCurrentGradient()), Json(GetDefaultLineStyle(0)));
}

TEST(StyleBoxes, APresetReplacesTheWholeStyle)
{
    FillStyleComboBox fill;
    KRZFillStyle odd;
    // Values set by hand, so that anything the preset fails to overwrite shows up in the JSON
    // comparison.
    odd.m_Color1 = ColorF(0.1f, 0.2f, 0.3f, 0.4f);
    odd.m_HasBackGroundColor = true;
    odd.m_LineAngle = 33.0f;
    fill.SetCurrentFillStyle(odd);
    QSignalSpy spy(&fill, &FillStyleComboBox::OnGradientChanged);
    Choose(fill, "5");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(Json(fill.GetCurrentGradient()), Json(GetDefaultFillStyle(5)));

    LineStyleComboBox line;
    // Moves away from the style the box starts with; otherwise the comparison with preset 0 could
    // pass without item 11 doing anything.
    Choose(line, "4");
    Choose(line, "11");
    // Line preset 11 does not exist: it stands for preset 0.
    EXPECT_EQ(Json(line.GetCurrentGradient()), Json(GetDefaultLineStyle(0)));
}

TEST(StyleBoxes, ActionsWorkOnTheCurrentStyle)
{
    LineStyleComboBox box;
    Choose(box, "3");
    const KRZLineStyle before = box.GetCurrentGradient();
    QSignalSpy spy(&box, &LineStyleComboBox::OnGradientChanged);

    // The action stays the current item: choosing it again changes nothing.
    Choose(box, "Toggle Background");
    Choose(box, "Toggle Background");
    EXPECT_EQ(box.GetCurrentGradient().m_HasBackGroundColor, !before.m_HasBackGroundColor);
    EXPECT_EQ(spy.count(), 1);

    // A cancelled colour dialog keeps the style and still reports.
    std::shared_ptr<QString> title = std::make_shared<QString>();
    // The title is held by a shared pointer captured by value, so the handler can write to it
    // whenever the dialog appears.
    auto seen = krztest::WhenModal<QColorDialog>([title](QColorDialog *d) {
        *title = d->windowTitle();
        d->reject();
    });
    Choose(box, "Select Color1");
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*title, QString("Fill Main Color"));
    EXPECT_EQ(spy.count(), 2);
    KRZLineStyle toggled = before;
    toggled.m_HasBackGroundColor = !before.m_HasBackGroundColor;
    EXPECT_EQ(Json(box.GetCurrentGradient()), Json(toggled));

    // A colour action is the current item by now, so this choice changes the index again and flips
    // the background back. It is the third signal, after the first toggle and the cancelled
    // dialog; the accepted dialog below makes the fourth.
    Choose(box, "Toggle Background");
    EXPECT_EQ(box.GetCurrentGradient().m_HasBackGroundColor, before.m_HasBackGroundColor);

    seen = krztest::WhenModal<QColorDialog>([title](QColorDialog *d) {
        *title = d->windowTitle();
        d->setCurrentColor(QColor(255, 0, 51, 102));
        d->accept();
    });
    Choose(box, "Select Color2");
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*title, QString("Fill Secundary Color"));
    EXPECT_EQ(box.GetCurrentGradient().m_Color2.ToQColor(), QColor(255, 0, 51, 102));
    EXPECT_EQ(spy.count(), 4);
}

TEST(StyleBoxes, TheClosedBoxDrawsTheCurrentStyle)
{
    FillStyleComboBox box;
    box.resize(200, 35);
    KRZFillStyle s = GetDefaultFillStyle(3);
    s.m_HasBackGroundColor = true;
    // A channel above 1 is drawn clamped, not as the invalid colour.
    s.m_Color1 = ColorF(1.4f, 0.2f, 0.0f, 1.0f);
    box.SetCurrentFillStyle(s);
    box.show();
    const QImage shown = box.grab().toImage();

    QPixmap expectedPixmap(shown.size());
    expectedPixmap.fill(Qt::black);
    {
        QPainter p(&expectedPixmap);
        DrawFillStyleToRect(&p, box.rect().adjusted(1, 1, -20, -1), s);
    }
    const QImage expected = expectedPixmap.toImage().convertToFormat(shown.format());
    const QRect sample = box.rect().adjusted(1, 1, -20, -1);
    // For the 200 x 35 box the sample spans x 1 to 179 and y 1 to 33, and the inset is int(3.3) =
    // 3. The compared area is then x 2 to 178 and y 4 to 30, which leaves out the frame and the
    // arrow side.
    const int inset = int(0.1 * sample.height());
    const QRect inside(QPoint(sample.left() + 1, sample.top() + inset), QPoint(sample.right() - 1, sample.bottom() - inset));
    int differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            differing += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(QColor(shown.pixel(inside.left() + 1, inside.top() + 1)).red(), 255);
}
