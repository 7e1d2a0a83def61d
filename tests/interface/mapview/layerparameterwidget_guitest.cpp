/*
 * Checks the layer parameter panel against a layer with several kinds of parameter. The panel
 * fills its inputs from the stored value texts, and a change made in an input comes back as a name
 * and value in the set's request lists. ParameterLayer writes the texts before the panel opens and
 * collects the requests afterwards, both under ParameterMutex. The last test covers an empty set
 * and the callbacks that remain once the panel is gone.
 */
#include <gtest/gtest.h>

#include "interface/layer/layerparameters.h"
#include "interface/mapview/layerparameterwidget.h"
#include "interface/widgets/colorbutton.h"
#include "support/fakelayer.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMutexLocker>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

using krztest::FakeLayer;

namespace {

// A layer whose parameters have the value texts a test gives them.
class ParameterLayer : public FakeLayer
{
public:
    ParameterLayer() : FakeLayer("p", false, "", false)
    {
        // Done in the constructor body, when the members handed over here already have their
        // starting values.
        m_Parameters->AddParameter("bool", m_Bool, false);
        m_Parameters->AddParameter("count", m_Count, 0, false, 0, 0, false);
        m_Parameters->AddParameter("number", m_Number, 0.0, false, 0.0, 0.0, false);
        m_Parameters->AddParameter("colour", m_Colour, ColorF());
        m_Parameters->AddParameter("vector", m_Vector, KRZVector3());
        m_Parameters->AddParameter("texture", m_Texture, QString());
        m_Parameters->AddParameter("text", m_Text, QString());
    }
    // Writes straight into the value map, past the requests and the type of the parameter, so a
    // test can also store a text that doesn't fit, such as "x" for a bool. Call it before the
    // panel is built, since the tests expect the inputs to start from these texts.
    void SetText(const QString &name, const QString &value)
    {
        QMutexLocker lock(&m_Parameters->ParameterMutex);
        m_Parameters->ParameterValue[name] = value;
    }
    // Empties the lists as it reads them, so each call returns only what was queued since the last
    // one. Names and values are parallel lists and have to be cleared together.
    QStringList Requests()
    {
        QMutexLocker lock(&m_Parameters->ParameterMutex);
        QStringList r;
        for (int i = 0; i < m_Parameters->m_ParameterSetRequestNames.size(); i++) {
            r << m_Parameters->m_ParameterSetRequestNames.at(i) + "=" + m_Parameters->m_ParameterSetRequestValues.at(i);
        }
        m_Parameters->m_ParameterSetRequestNames.clear();
        m_Parameters->m_ParameterSetRequestValues.clear();
        return r;
    }

    bool m_Bool = false;
    int m_Count = 0;
    double m_Number = 0.0;
    ColorF m_Colour;
    KRZVector3 m_Vector;
    QImage m_Texture;
    QString m_Text;
};

} // namespace

TEST(LayerParameterWidget, InputsByTypeSendRequestsOnlyOnChange)
{
    struct BoolCase
    {
        const char *value;
        bool checked;
    };
    // A number above zero checks the box: "2" and "1" do, "0" and "-1" don't. A text that isn't a
    // number counts as off.
    for (const BoolCase &c : {BoolCase{"2", true}, BoolCase{"1", true}, BoolCase{"0", false},
                              BoolCase{"-1", false}, BoolCase{"x", false}}) {
        SCOPED_TRACE(c.value);
        // Declared before the panel that keeps working with it, so the panel is destroyed while
        // the layer is still there.
        ParameterLayer l;
        l.SetText("bool", c.value);
        LayerParameterWidget w(&l);
        auto *box = qobject_cast<QCheckBox *>(w.m_Widgets.value("bool"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), c.checked);
    }

    ParameterLayer l;
    l.SetText("count", "7");
    l.SetText("number", "1.2345");
    // The colour text has four components separated by semicolons; they come back below in the
    // same order.
    l.SetText("colour", "0.5;0.25;1;1");
    l.SetText("text", "abc");
    LayerParameterWidget w(&l);
    EXPECT_GE(w.minimumWidth(), 400);
    EXPECT_EQ(l.Requests(), QStringList()) << "opening sends nothing";
    EXPECT_FALSE(w.m_Widgets.contains("vector"));
    // Seven parameters are registered, but the vector gets no input, which leaves six.
    EXPECT_EQ(w.m_Widgets.size(), 6);

    auto *count = qobject_cast<QSpinBox *>(w.m_Widgets.value("count"));
    auto *number = qobject_cast<QDoubleSpinBox *>(w.m_Widgets.value("number"));
    auto *colour = qobject_cast<ColorButton *>(w.m_Widgets.value("colour"));
    auto *texture = qobject_cast<QLineEdit *>(w.m_Widgets.value("texture"));
    auto *text = qobject_cast<QLineEdit *>(w.m_Widgets.value("text"));
    ASSERT_TRUE(count && number && colour && texture && text);
    EXPECT_EQ(count->value(), 7);
    // The box shows two decimals, so 1.2345 appears as 1.23. If opening the panel sent its values,
    // the stored number would lose its last digits without any user action.
    EXPECT_EQ(number->text(), "1.23");
    EXPECT_EQ(colour->GetColorF().toString(), ColorF(0.5f, 0.25f, 1.0f, 1.0f).toString());
    EXPECT_TRUE(texture->text().isEmpty());
    EXPECT_EQ(text->text(), "abc");

    qobject_cast<QCheckBox *>(w.m_Widgets.value("bool"))->click();
    count->stepUp();
    number->setValue(2.5);
    // Unlike the plain text input, setting this one from code queues no request, so the texture is
    // absent from the expected list.
    texture->setText("sky.png");
    text->setText("abcd");
    EXPECT_EQ(l.Requests(), QStringList({"bool=1", "count=8", "number=2.5", "text=abcd"}));
}

TEST(LayerParameterWidget, AnEmptySetGivesOnlyTheSpacerAndDeletingRestoresTheCallbacks)
{
    FakeLayer empty("e", false, "", false);
    {
        LayerParameterWidget w(&empty);
        EXPECT_TRUE(w.m_Widgets.isEmpty());
        // With no parameters the layout's single item is the spacer.
        EXPECT_EQ(w.m_Layout->count(), 1);
    }
    ParameterLayer l;
    int calls = 0;
    // Counting callbacks that the panel has to replace with its own while it is open.
    l.m_Parameters->SetGeneralCallBacks([&calls]() { ++calls; }, [&calls](QString, void *) { ++calls; });
    {
        LayerParameterWidget w(&l);
        l.m_Parameters->ParametersChangedCallback();
        EXPECT_EQ(calls, 0) << "the panel's callbacks are in place";
    }
    // Calling an empty std::function throws, so the test stops here unless both callbacks are
    // still set.
    ASSERT_TRUE(static_cast<bool>(l.m_Parameters->ParametersChangedCallback));
    ASSERT_TRUE(static_cast<bool>(l.m_Parameters->ParameterValueChangeCallback));
    l.m_Parameters->ParametersChangedCallback();
    l.m_Parameters->ParameterValueChangeCallback("bool", nullptr);
    // The callbacks left behind can be called but are not the counting ones from above: a caller
    // that had set its own must set them again after the panel closes.
    EXPECT_EQ(calls, 0);
}
