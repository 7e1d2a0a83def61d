/*
 * Opens the layer style editor on a fake layer and checks both directions: what the controls show
 * for a given KRZStyle, and what they write back when used. The tests set the style's flags before
 * Open(), since the sections are compared for the style the widget was built with. Styles are
 * compared as JSON text, so a stray write to another saved field fails a test as well. Controls
 * that have no member of their own are found by text, range or current value. The last test runs a
 * second thread that copies the style while the editor writes it.
 */
#include "interface/widgets/layerstylewidget.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QMutexLocker>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <thread>

#include "interface/widgets/colorwheel.h"
#include "interface/widgets/fillstylecombobox.h"
#include "interface/widgets/gradientcombobox.h"
#include "interface/widgets/linestylecombobox.h"
#include "support/fakelayer.h"

namespace {

// One string stands for the whole style as Save writes it, which lets a test compare all saved
// fields at once and print a readable difference.
QByteArray Json(const KRZStyle &s)
{
    QJsonObject o;
    s.Save(&o);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QStringList SectionTitles(LayerStyleWidget &w)
{
    QStringList titles;
    // The titles come in the order the search finds the boxes, and the expected lists check that
    // order too.
    for (QGroupBox *b : w.findChildren<QGroupBox *>()) {
        titles << b->title();
    }
    return titles;
}

// The texts of the General section's controls and labels, top to bottom.
QStringList GeneralTexts(LayerStyleWidget &w)
{
    QGroupBox *general = w.findChildren<QGroupBox *>().value(0);
    QStringList texts;
    for (QWidget *c : general->findChildren<QWidget *>()) {
        if (auto *check = qobject_cast<QCheckBox *>(c)) {
            texts << check->text();
        } else if (auto *label = qobject_cast<QLabel *>(c)) {
            texts << label->text();
        } else if (qobject_cast<QDial *>(c) != nullptr) {
            // A dial has no text, so a marker stands in its place. Other widgets, such as sliders
            // and spin boxes, add nothing to the list.
            texts << "<dial>";
        }
    }
    return texts;
}

// Returns the first match in search order, or null. Callers must name T, because it cannot be
// deduced from a lambda passed as a std::function.
template <typename T> T *Find(LayerStyleWidget &w, std::function<bool(T *)> match)
{
    for (T *c : w.findChildren<T *>()) {
        if (match(c)) {
            return c;
        }
    }
    return nullptr;
}

// Comparing with == works because the values looked up, such as 0.25, 0.75 and -5.25, are exact in
// binary and fit the decimals of the box. A value like 0.1 would pass through float and might not
// match.
QDoubleSpinBox *SpinWithValue(LayerStyleWidget &w, double v)
{
    return Find<QDoubleSpinBox>(w, [v](QDoubleSpinBox *b) { return b->value() == v; });
}

// Start, pause and stop: the first three tool buttons, as the General section comes first.
QToolButton *AnimationButton(LayerStyleWidget &w, int i)
{
    return w.findChildren<QToolButton *>().value(i);
}

// The layer belongs to the fixture and so outlives the widgets, which are locals of the test
// bodies and hold a pointer to it. Style() returns a reference into that layer, so writes through
// it reach the style being edited.
class StyleEditor : public ::testing::Test
{
protected:
    KRZStyle &Style() { return layer.m_Style; }
    std::unique_ptr<LayerStyleWidget> Open()
    {
        auto w = std::make_unique<LayerStyleWidget>(&layer);
        w->show();
        return w;
    }
    krztest::FakeLayer layer;
};

} // namespace

TEST_F(StyleEditor, SectionsFollowTheStyleFlags)
{
    {
        auto w = Open();
        EXPECT_EQ(SectionTitles(*w), QStringList({"General"}));
        EXPECT_EQ(GeneralTexts(*w), QStringList({"Draw this layer", "Transparancy"}));
        // Without m_HasTime no slider is made and the pointer stays null.
        EXPECT_EQ(w->m_Timeslider, nullptr);
    }
    Style().m_HasSingleBand = true;
    Style().m_HasTime = true;
    // The label in the General section is built from these two values: "Time (2 - 9)".
    Style().m_TimeMin = 2;
    Style().m_TimeMax = 9;
    {
        auto w = Open();
        EXPECT_EQ(SectionTitles(*w), QStringList({"General", "Single Band"}));
        EXPECT_EQ(GeneralTexts(*w),
                  QStringList({"Draw this layer", "Transparancy", "Is Digital Elevation Model", "Vertical Scale ",
                               "Is HillShade", "<dial>",
                               "Is Surface (seperate surface layer added above the elevation model)",
                               "Is flow surface", "Use second band for height", "Time (2 - 9)", "Speed "}));
    }
    // Clears the band and time flags of the previous part, so their sections must vanish again.
    Style() = KRZStyle();
    Style().m_HasVectorPointLine = true;
    Style().m_HasVectorPolygonFill = true;
    {
        auto w = Open();
        EXPECT_EQ(SectionTitles(*w), QStringList({"General", "Point Outline", "Polygon Fill"}));
    }
    // These six flags join the two set above, which makes eight sections after General. Their
    // order is the editor's own, not the order in which the flags are set.
    for (bool *flag : {&Style().m_HasSingleBand, &Style().m_HasDuoBand, &Style().m_HasTripleBand,
                       &Style().m_HasVectorPointFill, &Style().m_HasVectorLineLine, &Style().m_HasVectorPolygonLine}) {
        *flag = true;
    }
    auto w = Open();
    EXPECT_EQ(SectionTitles(*w), QStringList({"General", "Single Band", "Duo Band", "Multi Band", "Point Outline",
                                              "Point Fill", "Line", "Polygon Outline", "Polygon Fill"}));
    EXPECT_EQ(w->minimumSize(), QSize(400, 800));
}

TEST_F(StyleEditor, BuildingShowsTheStyleAndWritesNothing)
{
    KRZStyle &s = Style();
    s = GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR);
    for (bool *flag : {&s.m_HasSingleBand, &s.m_HasDuoBand, &s.m_HasTripleBand, &s.m_HasTime, &s.m_HasVectorPointLine,
                       &s.m_HasVectorPointFill, &s.m_HasVectorLineLine, &s.m_HasVectorPolygonLine,
                       &s.m_HasVectorPolygonFill}) {
        *flag = true;
    }
    s.m_Intervalb1.m_min = -5.25f;
    s.m_Intervalb1.m_max = 1500.0f;
    s.angle_hor = 45.7f;
    s.m_Bands = 1;
    // Values no control can show.
    s.m_PolygonFillStyle.m_Color1 = ColorF(2.0f, 0.5f, -1.0f, 1.0f);
    // Far beyond the slider's end, which the last check of this test finds at 50.
    s.m_LineLineStyle.m_LineWMax = 1e9f;
    // The minimum lies above the maximum on purpose: a slider cannot take this range as it stands.
    s.m_TimeMin = 10;
    s.m_TimeMax = 3;
    s.DemScale = 500.0f;
    // Taken before the editor exists. Filling a control can clamp its value and send a change
    // signal; if that reached the style, merely opening the editor would alter the layer.
    const QByteArray before = Json(s);
    auto w = Open();
    EXPECT_EQ(Json(s), before);

    QDoubleSpinBox *min = SpinWithValue(*w, -5.25);
    ASSERT_NE(min, nullptr);
    EXPECT_EQ(min->decimals(), 6);
    EXPECT_EQ(min->text(), QString("-5.250000"));
    EXPECT_NE(SpinWithValue(*w, 1500.0), nullptr);
    // The dial holds whole degrees, and 45.7 is cut to 45, not rounded to 46.
    EXPECT_EQ(w->findChild<QDial *>()->value(), 45);
    int bandBoxes = 0;
    for (QSpinBox *band : w->findChildren<QSpinBox *>()) {
        // With a single band, index 0 is the one choice, so a maximum of 0 marks the band boxes.
        if (band->maximum() == 0) {
            ++bandBoxes;
        }
    }
    EXPECT_EQ(bandBoxes, 3);
    // The slider shows its limit while the style still holds 1e9, as the JSON comparison above has
    // confirmed.
    EXPECT_EQ(w->LLSizer->value(), 50);
}

TEST_F(StyleEditor, EveryControlWritesItsField)
{
    KRZStyle &s = Style();
    for (bool *flag : {&s.m_HasSingleBand, &s.m_HasDuoBand, &s.m_HasTripleBand, &s.m_HasTime, &s.m_HasVectorPointLine,
                       &s.m_HasVectorPointFill, &s.m_HasVectorLineLine, &s.m_HasVectorPolygonLine,
                       &s.m_HasVectorPolygonFill}) {
        *flag = true;
    }
    s.m_Bands = 3;
    s.m_TimeMin = 0;
    s.m_TimeMax = 20;
    // The two limits differ so that their boxes can later be told apart by value.
    s.m_Intervalb1.m_min = 0.25f;
    s.m_Intervalb1.m_max = 0.75f;
    auto w = Open();

    // Each control changes its one field: the style afterwards is the style
    // before with that field set.
    struct Case
    {
        const char *name;
        std::function<void(LayerStyleWidget &)> act;
        std::function<void(KRZStyle &)> expect;
    };
    // The colour goes through QColor on the way in and out, so the expected value has the same
    // rounding as the one the wheel hands back.
    ColorF teal;
    teal.FromQColor(QColor(0, 128, 128));
    // Act works the control and expect makes the same change on a copy of the style. The ramp
    // entries are labelled from 1 while the default gradients count from 0, so entry "4" must
    // store GetDefaultGradient(3).
    const Case cases[] = {
        {"polygon fill size", [](LayerStyleWidget &e) { e.PFSize->setValue(7); },
         [](KRZStyle &t) { t.m_PolygonFillStyle.m_LineSize = 7.0f; }},
        {"polygon fill separation", [](LayerStyleWidget &e) { e.PFSeperation->setValue(9); },
         [](KRZStyle &t) { t.m_PolygonFillStyle.m_LineSeperation = 9.0f; }},
        {"polygon fill angle", [](LayerStyleWidget &e) { e.PFAngle->setValue(33); },
         [](KRZStyle &t) { t.m_PolygonFillStyle.m_LineAngle = 33.0f; }},
        {"polygon fill colour", [teal](LayerStyleWidget &e) { e.PFColor2->setColor(teal.ToQColor()); },
         [teal](KRZStyle &t) { t.m_PolygonFillStyle.m_Color2 = teal; }},
        {"polygon outline width", [](LayerStyleWidget &e) { e.PLSizer->setValue(12); },
         [](KRZStyle &t) { t.m_PolygonLineStyle.m_LineWMax = 12.0f; }},
        {"point fill size", [](LayerStyleWidget &e) { e.PoFSize->setValue(4); },
         [](KRZStyle &t) { t.m_PointFillStyle.m_LineSize = 4.0f; }},
        {"point size", [](LayerStyleWidget &e) { e.PoSize->setValue(120); }, [](KRZStyle &t) { t.m_PointSize = 120.0f; }},
        {"point outline colour", [teal](LayerStyleWidget &e) { e.PoLColor1->setColor(teal.ToQColor()); },
         [teal](KRZStyle &t) { t.m_PointLineStyle.m_Color1 = teal; }},
        {"line width", [](LayerStyleWidget &e) { e.LLSizer->setValue(21); },
         [](KRZStyle &t) { t.m_LineLineStyle.m_LineWMax = 21.0f; }},
        {"hill-shade dial past 360",
         [](LayerStyleWidget &e) {
             // From 358 three steps lead to 361, one full turn past 1, so 1 must be stored.
             QDial *dial = e.findChild<QDial *>();
             dial->setValue(358);
             QTest::keyClick(dial, Qt::Key_Right);
             QTest::keyClick(dial, Qt::Key_Right);
             QTest::keyClick(dial, Qt::Key_Right);
         },
         [](KRZStyle &t) { t.angle_hor = 1.0f; }},
        {"time slider", [](LayerStyleWidget &e) { e.m_Timeslider->setValue(6); }, [](KRZStyle &t) { t.m_CurrentTime = 6; }},
        {"play", [](LayerStyleWidget &e) { QTest::mousePress(AnimationButton(e, 0), Qt::LeftButton); },
         [](KRZStyle &t) { t.m_Play = true; }},
        {"pause", [](LayerStyleWidget &e) { QTest::mousePress(AnimationButton(e, 1), Qt::LeftButton); },
         [](KRZStyle &t) { t.m_Play = false; }},
        {"stop rewinds",
         [](LayerStyleWidget &e) {
             // The case before has left m_Play false, so play is pressed first; otherwise the test
             // could not see that stop clears it. The time stands at 6 from the slider case and
             // must return to 0.
             QTest::mousePress(AnimationButton(e, 0), Qt::LeftButton);
             QTest::mousePress(AnimationButton(e, 2), Qt::LeftButton);
         },
         [](KRZStyle &t) {
             t.m_Play = false;
             t.m_CurrentTime = 0;
         }},
        {"speed",
         [](LayerStyleWidget &e) {
             // The speed box is recognised by its maximum of 10.
             Find<QDoubleSpinBox>(e, [](QDoubleSpinBox *b) { return b->maximum() == 10.0; })->setValue(2.5);
         },
         [](KRZStyle &t) { t.m_PlaySpeed = 2.5f; }},
        {"minimum of the single band", [](LayerStyleWidget &e) { SpinWithValue(e, 0.25)->setValue(-1.0); },
         [](KRZStyle &t) { t.m_Intervalb1.m_min = -1.0f; }},
        {"maximum of the single band", [](LayerStyleWidget &e) { SpinWithValue(e, 0.75)->setValue(3.5); },
         [](KRZStyle &t) { t.m_Intervalb1.m_max = 3.5f; }},
        {"band of the first parameter",
         [](LayerStyleWidget &e) { Find<QSpinBox>(e, [](QSpinBox *b) { return b->maximum() == 1; })->setValue(1); },
         [](KRZStyle &t) { t.m_IndexB1 = 1; }},
        {"elevation check box",
         [](LayerStyleWidget &e) {
             QCheckBox *dem = Find<QCheckBox>(e, [](QCheckBox *b) { return b->text() == "Is Digital Elevation Model"; });
             // On the box itself: the check box is wider than its text.
             QTest::mouseClick(dem, Qt::LeftButton, {}, QPoint(6, dem->height() / 2));
         },
         [](KRZStyle &t) { t.m_IsDEM = true; }},
        {"ramp of the single band",
         [](LayerStyleWidget &e) { e.m_labelGradientsb1->setCurrentIndex(e.m_labelGradientsb1->findText("4")); },
         [](KRZStyle &t) { t.m_ColorGradientb1 = GetDefaultGradient(3); }},
        {"first duo ramp writes band 1 too",
         [](LayerStyleWidget &e) { e.m_labelGradientdb1->setCurrentIndex(e.m_labelGradientdb1->findText("6")); },
         [](KRZStyle &t) { t.m_ColorGradientb1 = GetDefaultGradient(5); }},
        {"second duo ramp",
         [](LayerStyleWidget &e) { e.m_labelGradientdb2->setCurrentIndex(e.m_labelGradientdb2->findText("9")); },
         [](KRZStyle &t) { t.m_ColorGradientb2 = GetDefaultGradient(8); }},
    };
    // The lambdas use the search results without a null check, so both boxes are confirmed before
    // the loop starts.
    ASSERT_NE(SpinWithValue(*w, 0.75), nullptr);
    ASSERT_NE(SpinWithValue(*w, 0.25), nullptr);
    // The cases share one editor and one style and run in order. Expected starts from the style as
    // the previous case left it, so a new case must not rely on the initial values.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KRZStyle expected = s;
        c.expect(expected);
        c.act(*w);
        EXPECT_EQ(Json(s), Json(expected));
    }
    // The box shows the part as the sliders and wheels left it.
    QJsonObject shown;
    w->PFCombo->GetCurrentGradient().Save(&shown);
    QJsonObject stored;
    s.m_PolygonFillStyle.Save(&stored);
    EXPECT_EQ(shown, stored);

    // Writing the field directly tells the editor nothing; OnTimingChanged() makes the slider take
    // over the new time.
    s.m_CurrentTime = 15;
    w->OnTimingChanged();
    EXPECT_EQ(w->m_Timeslider->value(), 15);
}

TEST_F(StyleEditor, APresetPassesThroughTheSlidersAndWheels)
{
    KRZStyle &s = Style();
    s.m_HasVectorPolygonFill = true;
    // The slider starts at 3, so that applying the preset really moves it.
    s.m_PolygonFillStyle.m_LineSize = 3.0f;
    auto w = Open();
    KRZFillStyle preset = GetDefaultFillStyle(4);
    preset.m_LineSize = 0.5f;
    preset.m_LineSeperation = 6.0f;
    preset.m_LineAngle = 120.0f;
    preset.m_Color1 = ColorF(1.0f, 0.0f, 0.0f, 0.5f);
    // Choosing the preset in the box and applying it are two steps: the slot reads the box and
    // passes the values on.
    w->PFCombo->SetCurrentFillStyle(preset);
    w->OnPolygonFSClicked();
    // 0.5 cannot be shown: the slider moves from 3 to 1, which is stored.
    EXPECT_EQ(w->PFSize->value(), 1);
    EXPECT_EQ(s.m_PolygonFillStyle.m_LineSize, 1.0f);
    EXPECT_EQ(s.m_PolygonFillStyle.m_LineSeperation, 6.0f);
    EXPECT_EQ(w->PFAngle->value(), 120);
    // The wheel shows the preset's colour and hands it back as it was given.
    EXPECT_EQ(s.m_PolygonFillStyle.m_Color1.ToQColor(), QColor(255, 0, 0, 127));
    // QColor::rgb() leaves the alpha out, so this compares red, green and blue. The alpha is
    // checked on the stored colour, where 0.5 of 255 comes back as 127.
    EXPECT_EQ(w->PFColor1->color().toRgb().rgb(), QColor(255, 0, 0).rgb());

    // The slider already shows 1: the preset's 0.5 is kept.
    w->PFCombo->SetCurrentFillStyle(preset);
    // A slider set to the value it already has sends no change signal, so nothing overwrites the
    // 0.5 this time.
    w->OnPolygonFSClicked();
    EXPECT_EQ(s.m_PolygonFillStyle.m_LineSize, 0.5f);
}

TEST_F(StyleEditor, WritesHoldTheStyleLockAndStopWithTheLayer)
{
    KRZStyle &s = Style();
    s.m_HasSingleBand = true;
    s.m_HasVectorLineLine = true;
    auto w = Open();
    // A render thread's reads: a copy of the style under the lock, again and again.
    std::atomic<bool> stop{false};
    std::atomic<int> copies{0};
    std::thread reader([&]() {
        while (!stop) {
            const KRZStyle copy = layer.GetStyle();
            // Looks into the copied gradient, so the reader touches list data that the main thread
            // is replacing. The count also proves that the thread got to run.
            copies += copy.m_ColorGradientb1.m_Gradient_Stops.isEmpty() ? 0 : 1;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Neighbouring steps give different indexes, 1 to 12 here and 0 to 10 below, so the boxes
        // change and write on each pass.
        w->m_labelGradientsb1->setCurrentIndex(1 + i % 12);
        w->LLCombo->setCurrentIndex(i % 11);
    }
    stop = true;
    // The thread must have ended before the style is read below without the lock.
    reader.join();
    EXPECT_GT(copies.load(), 0);

    const QByteArray before = Json(s);
    layer.SetRemove();
    // Picks whichever of 5 and 6 the slider does not show, so its value surely changes. With the
    // layer marked as removed, the change must not reach the style, and the editor hides itself.
    w->LLSizer->setValue(w->LLSizer->value() == 5 ? 6 : 5);
    EXPECT_EQ(Json(s), before);
    EXPECT_FALSE(w->isVisible());
}
