/*
 * Tests a sliding switch, a folding section, a label that shortens its text and a widget that
 * stacks two others, without the rest of the interface. Inner parts are found by type, size or
 * text and judged by their geometry. Animations need a running event loop, so end states are
 * awaited with WaitUntil, with a limit of 5000 ms. State that must change at once is checked
 * before any waiting.
 */
#include "interface/widgets/elidedlabel.h"
#include "interface/widgets/labeledwidget.h"
#include "interface/widgets/spoilerwidget.h"
#include "interface/widgets/switchbutton.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "support/wait.h"

using krztest::WaitUntil;

namespace {

// The knob is the child widget of 20 x 20 that is not a label; the fill the other one.
QWidget *Knob(SwitchButton &s)
{
    for (QWidget *w : s.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel *>(w) == nullptr && w->minimumSize() == QSize(20, 20)) {
            return w;
        }
    }
    return nullptr;
}

// Works by exclusion: with labels and the knob ruled out, the first direct child left is taken as
// the fill. Another plain child in the switch would upset this and Knob alike.
QWidget *Fill(SwitchButton &s)
{
    for (QWidget *w : s.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel *>(w) == nullptr && w != Knob(s)) {
            return w;
        }
    }
    return nullptr;
}

QLabel *LabelWithText(QWidget &w, const QString &text)
{
    for (QLabel *l : w.findChildren<QLabel *>()) {
        if (l->text() == text) {
            return l;
        }
    }
    return nullptr;
}

} // namespace

TEST(SwitchButton, StylesPlaceKnobAndFillByState)
{
    // The numbers follow from the width, a knob of 20 and a margin of 2. Switched on, the knob
    // stands at width - 22 and the fill is width - 4 wide: for 60 that gives 38 and 56, for 75 it
    // gives 53 and 71.
    const struct
    {
        SwitchButton::Style style;
        QString off, on;
        int width, onKnobX, onFillWidth;
    } cases[] = {
        {SwitchButton::YESNO, "No", "Yes", 60, 38, 56},
        {SwitchButton::ONOFF, "Off", "On", 60, 38, 56},
        {SwitchButton::BOOL, "False", "True", 75, 53, 71},
        {SwitchButton::EMPTY, "", "", 45, 23, 41},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        SwitchButton s(nullptr, c.style);
        EXPECT_EQ(s.minimumSize(), QSize(c.width, 24));
        EXPECT_EQ(s.maximumSize(), QSize(c.width, 24));
        ASSERT_NE(LabelWithText(s, c.off), nullptr);
        ASSERT_NE(LabelWithText(s, c.on), nullptr);
        ASSERT_NE(Knob(s), nullptr);
        EXPECT_FALSE(s.value());
        EXPECT_EQ(Knob(s)->pos(), QPoint(2, 2));
        EXPECT_EQ(Fill(s)->geometry(), QRect(2, 2, 20, 20));
        QSignalSpy changed(&s, &SwitchButton::valueChanged);
        s.setValue(true);
        EXPECT_TRUE(s.value());
        // Setting the value from code sends no signal, so a slot that calls setValue does not
        // trigger itself.
        EXPECT_EQ(changed.count(), 0);
        // Checked without waiting: setValue moves the parts directly, while a click slides them.
        EXPECT_EQ(Knob(s)->pos(), QPoint(c.onKnobX, 2));
        EXPECT_EQ(Fill(s)->geometry(), QRect(2, 2, c.onFillWidth, 20));
    }
}

TEST(SwitchButton, AClickTogglesAtOnceAndSlidesToTheOtherEnd)
{
    SwitchButton s(nullptr, SwitchButton::ONOFF);
    s.show();
    // Starts switched on, so the first click covers the way to off and the second the way back.
    s.setValue(true);
    QSignalSpy changed(&s, &SwitchButton::valueChanged);
    QTest::mouseClick(&s, Qt::LeftButton);
    // The signal and the new value are there right after the click, while the knob may still be on
    // its way. The assertion also guards the at(0) below.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_FALSE(s.value());
    EXPECT_TRUE(WaitUntil([&]() { return Knob(s)->pos() == QPoint(2, 2) && Fill(s)->width() == 20; }, 5000));
    QTest::mouseClick(&s, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.at(1).at(0).toBool());
    EXPECT_TRUE(WaitUntil([&]() { return Knob(s)->pos() == QPoint(38, 2) && Fill(s)->width() == 56; }, 5000));
}

TEST(SwitchButton, DisabledIgnoresClicksAndHidesOnTextOnlyWhileOff)
{
    for (bool value : {false, true}) {
        SCOPED_TRACE(value);
        SwitchButton s(nullptr, SwitchButton::ONOFF);
        s.show();
        s.setValue(value);
        s.setEnabled(false);
        QSignalSpy changed(&s, &SwitchButton::valueChanged);
        QTest::mouseClick(&s, Qt::LeftButton);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(s.value(), value);
        // isVisibleTo() asks about the label's own state relative to the switch, whatever the
        // window does. Disabled and off hides "On"; disabled and on keeps it.
        EXPECT_EQ(LabelWithText(s, "On")->isVisibleTo(&s), value);
        s.setEnabled(true);
        EXPECT_TRUE(LabelWithText(s, "On")->isVisibleTo(&s));
    }
}

TEST(SwitchButton, SetValueWithTheCurrentValueKeepsTheEnabledLook)
{
    // The enabled flag is applied only when the value changes.
    SwitchButton s(nullptr, SwitchButton::ONOFF);
    s.show();
    QLabel *on = LabelWithText(s, "On");
    s.setEnabled(false);
    // Disabling has hidden the label; showing it by hand leaves a mark. Were the disabled look
    // applied again by the next call, the label would vanish.
    on->show();
    s.setValue(false);
    EXPECT_TRUE(on->isVisibleTo(&s));
    // Going to true and back makes two real changes, so the disabled look is applied and "On" is
    // hidden again.
    s.setValue(true);
    s.setValue(false);
    EXPECT_FALSE(on->isVisibleTo(&s));
}

TEST(Spoiler, OpensAndClosesTheContentOverItsHeight)
{
    Spoiler spoiler("Draw Settings", 300);
    auto *content = new QVBoxLayout();
    // Without margins the content is exactly as high as the inner widget, 120, which is the end
    // value expected below.
    content->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget();
    inner->setFixedHeight(120);
    content->addWidget(inner);
    spoiler.setContentLayout(*content);
    spoiler.show();

    auto *group = spoiler.findChild<QParallelAnimationGroup *>();
    ASSERT_NE(group, nullptr);
    // The order of the animations matters here: the first supplies the collapsed height of the
    // whole widget, and the third runs the content from 0 to 120.
    ASSERT_EQ(group->animationCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto *a = qobject_cast<QPropertyAnimation *>(group->animationAt(i));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->duration(), 300) << i;
    }
    auto *last = qobject_cast<QPropertyAnimation *>(group->animationAt(2));
    EXPECT_EQ(last->startValue().toInt(), 0);
    EXPECT_EQ(last->endValue().toInt(), 120);

    auto *area = spoiler.findChild<QScrollArea *>();
    auto *toggle = spoiler.findChild<QToolButton *>();
    EXPECT_EQ(area->maximumHeight(), 0);
    EXPECT_EQ(toggle->arrowType(), Qt::RightArrow);
    // The header's height, measured when the content was installed.
    const int collapsed = qobject_cast<QPropertyAnimation *>(group->animationAt(0))->startValue().toInt();
    EXPECT_GT(collapsed, 0);

    toggle->click();
    EXPECT_EQ(toggle->arrowType(), Qt::DownArrow);
    // The heights are read after the group has stopped, as they pass through intermediate values
    // during the 300 ms. The arrow turns at once.
    EXPECT_TRUE(WaitUntil([&]() { return group->state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_EQ(area->maximumHeight(), 120);
    EXPECT_EQ(spoiler.maximumHeight(), collapsed + 120);

    toggle->click();
    EXPECT_EQ(toggle->arrowType(), Qt::RightArrow);
    EXPECT_TRUE(WaitUntil([&]() { return group->state() == QAbstractAnimation::Stopped; }, 5000));
    // Closing must lead back to the exact starting heights, or the section would grow with
    // repeated use.
    EXPECT_EQ(area->maximumHeight(), 0);
    EXPECT_EQ(spoiler.maximumHeight(), collapsed);
}

TEST(ElidedLabel, MinimumWidthIsOneCharacterAndTheDots)
{
    const struct
    {
        const char *name;
        QString text;
        Qt::TextElideMode mode;
        bool changes;
    } cases[] = {
        {"elided right", "Kelvaroz settings", Qt::ElideRight, true},
        {"elided middle", "Wide text here", Qt::ElideMiddle, true},
        {"empty text", "", Qt::ElideRight, false},
        {"no eliding", "Kelvaroz settings", Qt::ElideNone, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ElidedLabel label;
        EXPECT_EQ(label.elideMode(), Qt::ElideRight);
        label.setElideMode(c.mode);
        label.setText(c.text);
        // A small starting minimum that tells the cases apart: it stays 3 where nothing is
        // shortened.
        label.setMinimumWidth(3);
        label.resize(40, 20);
        label.show();
        // Renders the label immediately, so the minimum width is checked after a paint without
        // waiting for the event loop.
        label.grab();
        // For "Wide text here" this is the width of "W..." plus one pixel, whichever side is
        // shortened. It is measured with the label's own font, so the test holds for other fonts
        // too.
        const int expected =
            c.changes ? label.fontMetrics().horizontalAdvance(c.text.left(1) + "...") + 1 : 3;
        EXPECT_EQ(label.minimumWidth(), expected);
        EXPECT_EQ(label.text(), c.text);
    }
}

TEST(ElidedLabel, PaintsTheShortenedText)
{
    // The shortened text shows; the label keeps the full one.
    ElidedLabel label;
    label.setText("Kelvaroz settings");
    // Room for four letters and the dots, so the full text cannot fit.
    label.resize(label.fontMetrics().horizontalAdvance("Kelv..."), 24);
    label.show();
    const QImage narrow = label.grab().toImage();
    // A plain label of the same size with the text already shortened serves as the model, and the
    // two pictures must match pixel for pixel.
    QLabel reference;
    reference.setText(label.fontMetrics().elidedText("Kelvaroz settings", Qt::ElideRight, label.width(),
                                                     Qt::TextShowMnemonic));
    reference.resize(label.size());
    reference.show();
    EXPECT_EQ(narrow, reference.grab().toImage());
    EXPECT_EQ(label.text(), QString("Kelvaroz settings"));
}

TEST(DuoWidgets, PlaceBothChildrenInOrder)
{
    // Created without a parent and not deleted here: the duo widget adopts them.
    auto *a = new QLabel("a");
    auto *b = new QLabel("b");
    QPointer<QLabel> watchA(a);
    {
        QWidgetVDuo duo(a, b);
        EXPECT_EQ(duo.parentWidget(), nullptr);
        EXPECT_EQ(duo.layout(), duo.m_Layout);
        ASSERT_EQ(duo.m_Layout->count(), 2);
        EXPECT_EQ(duo.m_Layout->itemAt(0)->widget(), a);
        EXPECT_EQ(duo.m_Layout->itemAt(1)->widget(), b);
        EXPECT_EQ(duo.m_Layout->stretch(0), 0);
        EXPECT_EQ(duo.m_Layout->stretch(1), 0);
        EXPECT_EQ(a->parentWidget(), &duo);
        duo.show();
        // Positions mean something after show(), when the layout has been applied.
        EXPECT_LT(a->geometry().bottom(), b->geometry().top());
        EXPECT_EQ(duo.m_Layout->direction(), QBoxLayout::TopToBottom);
    }
    // Leaving the block destroyed the duo widget and its child with it, which the QPointer reports
    // as null.
    EXPECT_TRUE(watchA.isNull());
}
