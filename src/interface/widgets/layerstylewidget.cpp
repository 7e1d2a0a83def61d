/*
 * Builds a dialog of controls for one layer's style and writes each change to that style at once.
 * The constructor reads the style's flags and adds a section for each kind of data it has. A
 * control gets its value before its signal is connected, so opening the dialog writes nothing.
 * Afterwards each slot goes through WriteStyle, which takes the layer's style mutex, or closes the
 * dialog once the layer is due for removal. Fill and line sections work both ways: picking a style
 * in the box moves the sliders and wheels, and moving those updates the box.
 */
#include "interface/widgets/layerstylewidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMutexLocker>
#include <QScrollArea>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "interface/layer/uilayer.h"
#include "interface/styles/krzstyle.h"
#include "interface/widgets/colorwheel.h"
#include "interface/widgets/fillstylecombobox.h"
#include "interface/widgets/gradientcombobox.h"
#include "interface/widgets/labeledwidget.h"
#include "interface/widgets/linestylecombobox.h"

namespace {

QIcon AssetIcon(const QString &file)
{
    return QIcon(QCoreApplication::applicationDirPath() + "/assets/" + file);
}

// A container in a group box with the title, appended to the section list.
QVBoxLayout *AddSection(QVBoxLayout *list, const QString &title)
{
    auto *container = new QWidget();
    auto *layout = new QVBoxLayout();
    container->setLayout(layout);
    auto *box = new QGroupBox(title);
    auto *boxLayout = new QVBoxLayout();
    box->setLayout(boxLayout);
    boxLayout->addWidget(container);
    list->addWidget(box);
    // Callers get the inner layout, so the rows they append land inside the titled box and not in
    // the section list.
    return layout;
}

// The range comes first, because a new slider spans 0 to 99 and would cut a value of 180 down to
// 99. A value outside the given range is moved to its nearest end: 0 in a slider from 1 to 50
// shows as 1, while the style keeps its 0 until the user moves the slider.
QSlider *Slider(int min, int max, int value)
{
    auto *s = new QSlider(Qt::Horizontal);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// Range and decimals before the value, so that the style's value shows unclamped.
QDoubleSpinBox *ValueBox(double value)
{
    auto *box = new QDoubleSpinBox();
    // A new spin box rounds to two decimals, so 0.00125 would show as 0.00 if the value were set
    // first.
    box->setDecimals(6);
    box->setRange(-10000000000.0, 10000000000.0);
    box->setValue(value);
    return box;
}

QToolButton *RefreshButton()
{
    auto *b = new QToolButton();
    b->setIcon(AssetIcon("refresh_24.png"));
    b->setIconSize(QSize(22, 22));
    b->resize(22, 22);
    return b;
}

QToolButton *IconButton(const QString &file)
{
    auto *b = new QToolButton();
    b->setIcon(AssetIcon(file));
    return b;
}

// Style colours are floats that may lie outside what a QColor holds, hence the clamped conversion.
// The wheel shows the clamped colour, and the style keeps its own until the user picks another.
ColorWheel *Wheel(const ColorF &c)
{
    auto *w = new ColorWheel(nullptr);
    w->setMaximumSize(150, 150);
    w->setColor(c.ToQColorClamped());
    return w;
}

QCheckBox *CheckBox(const QString &text, bool value)
{
    auto *b = new QCheckBox(text);
    b->setChecked(value);
    return b;
}

// Band indices start at 0. A maximum of -1, from a style with no bands, ends as the range 0 to 0,
// because setting the minimum raises the maximum with it; the order of the two calls matters for
// that.
QSpinBox *BandBox(int max, int value)
{
    auto *b = new QSpinBox();
    b->setMaximum(max);
    b->setMinimum(0);
    b->setValue(value);
    return b;
}

// With the Minimum policy the 600 pixels are a lower bound, so the section keeps at least that
// height and the scroll area takes up the rest.
void AddSpacer(QVBoxLayout *section)
{
    section->addItem(new QSpacerItem(20, 600, QSizePolicy::Minimum, QSizePolicy::Minimum));
}

// The rows below make a control, connect its change to the owner's slot and
// append it to the section.

template <typename Owner>
QCheckBox *AddCheckBox(QVBoxLayout *section, Owner *owner, const QString &text, bool value, void (Owner::*clicked)(bool))
{
    QCheckBox *b = CheckBox(text, value);
    // The clicked signal comes from the user and not from setChecked, so setting the box from code
    // does not write to the style.
    QObject::connect(b, &QCheckBox::clicked, owner, clicked);
    section->addWidget(b);
    return b;
}

// A slider under its label.
template <typename Owner>
QSlider *AddSliderRow(QVBoxLayout *section, Owner *owner, const QString &label, int min, int max, int value,
                      void (Owner::*changed)(int))
{
    // The slider already has its value when the signal is connected, so creating the row does not
    // call the slot.
    QSlider *slider = Slider(min, max, value);
    QObject::connect(slider, &QSlider::valueChanged, owner, changed);
    // The labelled widget becomes the slider's parent; the returned pointer is for access and must
    // not be deleted by the caller.
    section->addWidget(new QVLabeledWidget(label, slider));
    return slider;
}

// A colour wheel under its label.
template <typename Owner>
ColorWheel *AddWheelRow(QVBoxLayout *section, Owner *owner, const QString &label, const ColorF &color,
                        void (Owner::*changed)(QColor))
{
    // As with the sliders, the colour is set before the connection is made.
    ColorWheel *wheel = Wheel(color);
    QObject::connect(wheel, &ColorWheel::colorChange, owner, changed);
    section->addWidget(new QVLabeledWidget(label, wheel));
    return wheel;
}

// The signal carries no gradient. The slot has to ask the box for it, which is why the caller
// keeps the returned pointer in a member.
template <typename Owner>
GradientComboBox *AddGradientBox(QVBoxLayout *section, Owner *owner, const KRZColorGradient &gradient,
                                 void (Owner::*changed)())
{
    auto *box = new GradientComboBox(nullptr);
    box->SetCurrentGradient(gradient);
    QObject::connect(box, &GradientComboBox::OnGradientChanged, owner, changed);
    section->addWidget(box);
    return box;
}

} // namespace

// The one way by which the slots here change the style. It returns false when nothing was written,
// and callers that go on to update other controls must stop then. The mutex is held for the whole
// callback and freed on return, so the callback should do no more than set fields: moving a
// control in it would run another slot that wants the same mutex.
template <typename Write> bool LayerStyleWidget::WriteStyle(Write write)
{
    // Checked before the mutex and the style are used, so a layer on its way out gets no more
    // changes; the next touch of a control closes the dialog.
    if (m_Layer->ShouldBeRemoved()) {
        close();
        return false;
    }
    QMutexLocker lock(m_Layer->GetStyleMutex());
    write(*m_Style);
    return true;
}

// Changes one field of a fill style and then shows the result in its box. The member pointer says
// which fill style is meant, so points and polygons share this code. A size slider moved to 12
// stores 12.0 in m_LineSize, and the box redraws with the whole updated part.
template <typename Edit> void LayerStyleWidget::EditFill(KRZFillStyle KRZStyle::*part, FillStyleComboBox *box, Edit edit)
{
    if (WriteStyle([&](KRZStyle &s) { edit(s.*part); })) {
        // Only this thread writes the style, so reading it here needs no lock.
        box->SetCurrentFillStyle(m_Style->*part);
    }
}

// The line counterpart of EditFill, with the box again updated after the mutex has been freed.
template <typename Edit> void LayerStyleWidget::EditLine(KRZLineStyle KRZStyle::*part, LineStyleComboBox *box, Edit edit)
{
    if (WriteStyle([&](KRZStyle &s) { edit(s.*part); })) {
        box->SetCurrentLineStyle(m_Style->*part);
    }
}

// The layer must not be null, as its style is fetched in the initialiser list. Both pointers are
// kept and not owned, so layer and style have to outlive the dialog's use of them.
LayerStyleWidget::LayerStyleWidget(UILayer *l) : QDialog(nullptr), m_Style(l->GetStyleRef()), m_Layer(l)
{
    m_MainLayout = new QVBoxLayout();
    setLayout(m_MainLayout);
    auto *scroll = new QScrollArea();
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets the content follow the width of the scroll area instead of staying at its own size
    // hint.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget();
    auto *list = new QVBoxLayout();
    content->setLayout(list);
    // The content has its layout before it is handed to the scroll area, which Qt asks for; the
    // sections added later still show, because they go into that layout.
    scroll->setWidget(content);
    m_MainLayout->addWidget(scroll);
    setMinimumSize(400, 800);

    // The flags are read once, here and in the builders. A flag that changes while the dialog is
    // open neither adds nor removes a section.
    const KRZStyle &s = *m_Style;
    BuildGeneral(list);
    if (s.m_HasSingleBand) {
        BuildSingleBand(list);
    }
    if (s.m_HasDuoBand) {
        BuildDuoBand(list);
    }
    if (s.m_HasTripleBand) {
        BuildMultiBand(list);
    }

    // Vector sections: the style box, the sliders, then the two wheels.
    auto lineSection = [&](const QString &title, const KRZLineStyle &part, LineStyleComboBox *&box, QSlider *&width,
                           ColorWheel *&c1, ColorWheel *&c2, void (LayerStyleWidget::*clicked)(),
                           void (LayerStyleWidget::*sized)(int), void (LayerStyleWidget::*color1)(QColor),
                           void (LayerStyleWidget::*color2)(QColor)) {
        // The box, slider and wheel parameters are references to member pointers, so this lambda
        // fills the members that the slots of the same section read later. They must therefore be
        // the ones belonging to the slots passed along with them.
        QVBoxLayout *section = AddSection(list, title);
        box = new LineStyleComboBox(nullptr);
        box->SetCurrentLineStyle(part);
        connect(box, &LineStyleComboBox::OnGradientChanged, this, clicked);
        section->addWidget(box);
        // The slider works in whole steps, so a stored width of 2.8 shows as 2; the style keeps
        // 2.8 until the slider is moved.
        width = AddSliderRow(section, this, "Line Width", 1, 50, int(part.m_LineWMax), sized);
        c1 = AddWheelRow(section, this, "Primary Color", part.m_Color1, color1);
        c2 = AddWheelRow(section, this, "Secundary Color", part.m_Color2, color2);
    };
    // Like lineSection, but with three sliders for the fill pattern and an optional one for the
    // point size. The three share a type, so swapping two arguments compiles and crosses their
    // slots.
    auto fillSection = [&](const QString &title, const KRZFillStyle &part, FillStyleComboBox *&box, QSlider *&size,
                           QSlider *&separation, QSlider *&angle, ColorWheel *&c1, ColorWheel *&c2, bool pointSize,
                           void (LayerStyleWidget::*clicked)(), void (LayerStyleWidget::*sized)(int),
                           void (LayerStyleWidget::*separated)(int), void (LayerStyleWidget::*angled)(int),
                           void (LayerStyleWidget::*color1)(QColor), void (LayerStyleWidget::*color2)(QColor)) {
        QVBoxLayout *section = AddSection(list, title);
        box = new FillStyleComboBox(nullptr);
        box->SetCurrentFillStyle(part);
        connect(box, &FillStyleComboBox::OnGradientChanged, this, clicked);
        section->addWidget(box);
        if (pointSize) {
            // The point size belongs to the style as a whole and not to the fill part, so it has
            // its own slot and is read from s instead of part.
            PoSize = AddSliderRow(section, this, "Point Size", 1, 250, int(s.m_PointSize), &LayerStyleWidget::OnPointSized);
        }
        size = AddSliderRow(section, this, "Lines Size", 1, 50, int(part.m_LineSize), sized);
        separation = AddSliderRow(section, this, "Lines Seperation", 1, 50, int(part.m_LineSeperation), separated);
        angle = AddSliderRow(section, this, "Lines Angle", 0, 180, int(part.m_LineAngle), angled);
        c1 = AddWheelRow(section, this, "Primary Color", part.m_Color1, color1);
        c2 = AddWheelRow(section, this, "Secundary Color", part.m_Color2, color2);
    };
    using W = LayerStyleWidget;
    // The five flags are tested one by one, so a style can show several sections, for example the
    // outline and the fill of its polygons. Control members of a section that is not built are not
    // filled, but their slots are not connected either.
    if (s.m_HasVectorPointLine) {
        lineSection("Point Outline", s.m_PointLineStyle, PoLCombo, PoLSizer, PoLColor1, PoLColor2, &W::OnPointLSClicked,
                    &W::OnPointLSSized, &W::OnPointLSColor1, &W::OnPointLSColor2);
    }
    if (s.m_HasVectorPointFill) {
        fillSection("Point Fill", s.m_PointFillStyle, PoFCombo, PoFSize, PoFSeperation, PoFAngle, PoFColor1, PoFColor2,
                    true, &W::OnPointFSClicked, &W::OnPointFSSized, &W::OnPointFSSeperation, &W::OnPointFSAngle,
                    &W::OnPointFSColor1, &W::OnPointFSColor2);
    }
    if (s.m_HasVectorLineLine) {
        lineSection("Line", s.m_LineLineStyle, LLCombo, LLSizer, LLColor1, LLColor2, &W::OnLineLSClicked,
                    &W::OnLineLSSized, &W::OnLineLSColor1, &W::OnLineLSColor2);
    }
    if (s.m_HasVectorPolygonLine) {
        lineSection("Polygon Outline", s.m_PolygonLineStyle, PLCombo, PLSizer, PLColor1, PLColor2,
                    &W::OnPolygonLSClicked, &W::OnPolygonLSSized, &W::OnPolygonLSColor1, &W::OnPolygonLSColor2);
    }
    if (s.m_HasVectorPolygonFill) {
        fillSection("Polygon Fill", s.m_PolygonFillStyle, PFCombo, PFSize, PFSeperation, PFAngle, PFColor1, PFColor2,
                    false, &W::OnPolygonFSClicked, &W::OnPolygonFSSized, &W::OnPolygonFSSeperation,
                    &W::OnPolygonFSAngle, &W::OnPolygonFSColor1, &W::OnPolygonFSColor2);
    }
}

// The rows depend on the kind of data: elevation and hillshade for a single band, velocity for two
// bands, surface options for either, and the time rows last.
void LayerStyleWidget::BuildGeneral(QVBoxLayout *list)
{
    const KRZStyle &s = *m_Style;
    QVBoxLayout *g = AddSection(list, "General");
    // Offered, and connected to nothing: the layer row edits drawing and transparency.
    g->addWidget(new QCheckBox("Draw this layer"));
    g->addWidget(new QLabeledWidget("Transparancy", new QSlider(Qt::Horizontal)));
    const bool single = s.m_HasSingleBand;
    const bool duo = s.m_HasDuoBand;
    if (single) {
        AddCheckBox(g, this, "Is Digital Elevation Model", s.m_IsDEM, &LayerStyleWidget::OnDemClicked);
        auto *scale = new QDoubleSpinBox();
        scale->setValue(s.DemScale);
        connect(scale, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &LayerStyleWidget::OnDemScaleChanged);
        g->addWidget(new QLabeledWidget("Vertical Scale ", scale));
        AddCheckBox(g, this, "Is HillShade", s.m_IsHS, &LayerStyleWidget::OnHSClicked);
        auto *dial = new QDial();
        dial->setRange(0, 360);
        // Wrapping lets the dial turn on past the end of its range, as suits a direction given in
        // degrees.
        dial->setWrapping(true);
        dial->setNotchesVisible(true);
        dial->setValue(int(s.angle_hor));
        connect(dial, &QDial::valueChanged, this, &LayerStyleWidget::OnHSAngle1Changed);
        g->addWidget(dial);
        // Kept apart from the dial because the vertical angle covers half a turn and does not
        // wrap.
        QSlider *vertical = Slider(0, 180, int(s.angle_vert));
        connect(vertical, &QSlider::valueChanged, this, &LayerStyleWidget::OnHSAngle2Changed);
        g->addWidget(vertical);
    }
    if (duo) {
        AddCheckBox(g, this, "Is Velocity", s.m_IsVelocity, &LayerStyleWidget::OnVelocityClicked);
        QSlider *spacing = Slider(0, 180, s.m_VelSpacing);
        connect(spacing, &QSlider::valueChanged, this, &LayerStyleWidget::OnVelSpacingChanged);
        g->addWidget(new QLabeledWidget("Arrow Spacing ", spacing));
    }
    if (single || duo) {
        AddCheckBox(g, this, "Is Surface (seperate surface layer added above the elevation model)", s.m_IsSurface,
                    &LayerStyleWidget::OnSurfaceClicked);
        AddCheckBox(g, this, "Is flow surface", s.m_IsSurfaceFlow, &LayerStyleWidget::OnSurfaceFlowClicked);
        AddCheckBox(g, this, "Use second band for height", s.m_UseSecondDuoBandAsHeight,
                    &LayerStyleWidget::OnSurfaceSecondClicked);
    }
    if (s.m_HasTime) {
        BuildTimeRows(g);
    }
}

// Has the transport buttons, the time slider and the speed. Buttons and slider meet in the style
// alone: the buttons set m_Play, and the slider follows when OnTimingChanged is called.
void LayerStyleWidget::BuildTimeRows(QVBoxLayout *section)
{
    const KRZStyle &s = *m_Style;
    auto *buttons = new QWidget();
    auto *row = new QHBoxLayout();
    buttons->setLayout(row);
    QToolButton *start = IconButton("start1.png");
    QToolButton *pause = IconButton("pause2.png");
    QToolButton *stop = IconButton("stop1.png");
    row->addWidget(start);
    row->addWidget(pause);
    row->addWidget(stop);
    connect(start, &QToolButton::pressed, this, &LayerStyleWidget::OnAnimationStart);
    connect(pause, &QToolButton::pressed, this, &LayerStyleWidget::OnAnimationPause);
    connect(stop, &QToolButton::pressed, this, &LayerStyleWidget::OnAnimationStop);
    section->addWidget(buttons);

    // Kept in a member, unlike the other rows here, because OnTimingChanged moves it from code.
    m_Timeslider = Slider(s.m_TimeMin, s.m_TimeMax, s.m_CurrentTime);
    connect(m_Timeslider, &QSlider::valueChanged, this, &LayerStyleWidget::TimeChanged);
    section->addWidget(new QLabeledWidget(
        "Time (" + QString::number(s.m_TimeMin) + " - " + QString::number(s.m_TimeMax) + ")", m_Timeslider));

    auto *speed = new QDoubleSpinBox();
    // The lower limit is above zero, so the speed cannot be used to halt playback; pausing goes
    // through m_Play. Range and decimals precede the value, or 0.0125 would be rounded to two
    // decimals.
    speed->setRange(0.01, 10.0);
    speed->setDecimals(4);
    speed->setValue(s.m_PlaySpeed);
    connect(speed, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &LayerStyleWidget::PlaySpeedChanged);
    section->addWidget(new QLabeledWidget("Speed ", speed));
}

namespace {

// The "Minimum Value", "Maximum Value" and "Load Min and Max from Map" rows of one band.
template <typename Owner>
void AddRangeRows(QVBoxLayout *section, Owner *owner, const KRZInterval &interval, void (Owner::*minChanged)(double),
                  void (Owner::*maxChanged)(double), void (Owner::*update)())
{
    QDoubleSpinBox *min = ValueBox(interval.m_min);
    // The spin box has a second valueChanged that passes text, so QOverload picks the one with the
    // number.
    QObject::connect(min, QOverload<double>::of(&QDoubleSpinBox::valueChanged), owner, minChanged);
    section->addWidget(new QLabeledWidget("Minimum Value", min));
    QDoubleSpinBox *max = ValueBox(interval.m_max);
    QObject::connect(max, QOverload<double>::of(&QDoubleSpinBox::valueChanged), owner, maxChanged);
    section->addWidget(new QLabeledWidget("Maximum Value", max));
    QToolButton *refresh = RefreshButton();
    QObject::connect(refresh, &QToolButton::pressed, owner, update);
    section->addWidget(new QLabeledWidget("Load Min and Max from Map", refresh));
}

template <typename Owner>
void AddBandBox(QVBoxLayout *section, Owner *owner, int max, int value, void (Owner::*changed)(int))
{
    QSpinBox *band = BandBox(max, value);
    QObject::connect(band, QOverload<int>::of(&QSpinBox::valueChanged), owner, changed);
    section->addWidget(band);
}

} // namespace

// A single band uses the first gradient and the first interval, the same fields that the first
// band of a duo uses.
void LayerStyleWidget::BuildSingleBand(QVBoxLayout *list)
{
    const KRZStyle &s = *m_Style;
    QVBoxLayout *section = AddSection(list, "Single Band");
    m_labelGradientsb1 = AddGradientBox(section, this, s.m_ColorGradientb1, &LayerStyleWidget::OnGradientClickedsb1);
    AddRangeRows(section, this, s.m_Intervalb1, &LayerStyleWidget::OnMinValueChanged,
                 &LayerStyleWidget::OnMaxValueChanged, &LayerStyleWidget::OnUpdateMinMax);
}

void LayerStyleWidget::BuildDuoBand(QVBoxLayout *list)
{
    const KRZStyle &s = *m_Style;
    QVBoxLayout *section = AddSection(list, "Duo Band");
    AddSpacer(section);
    m_labelGradientdb1 = AddGradientBox(section, this, s.m_ColorGradientb1, &LayerStyleWidget::OnGradientClickeddb1);
    m_labelGradientdb2 = AddGradientBox(section, this, s.m_ColorGradientb2, &LayerStyleWidget::OnGradientClickeddb2);
    section->addWidget(new QLabel("First Parameter Band"));
    // Two bands give the indices 0 and 1, hence the fixed maximum of 1.
    AddBandBox(section, this, 1, s.m_IndexB1, &LayerStyleWidget::OnBandChanged1);
    AddRangeRows(section, this, s.m_Intervalb1, &LayerStyleWidget::OnMinValueChanged1,
                 &LayerStyleWidget::OnMaxValueChanged1, &LayerStyleWidget::OnUpdateMinMax1);
    section->addWidget(new QLabel("Second Parameter Band Band"));
    AddBandBox(section, this, 1, s.m_IndexB2, &LayerStyleWidget::OnBandChanged2);
    AddRangeRows(section, this, s.m_Intervalb2, &LayerStyleWidget::OnMinValueChanged2,
                 &LayerStyleWidget::OnMaxValueChanged2, &LayerStyleWidget::OnUpdateMinMax2);
}

void LayerStyleWidget::BuildMultiBand(QVBoxLayout *list)
{
    const KRZStyle &s = *m_Style;
    QVBoxLayout *section = AddSection(list, "Multi Band");
    AddSpacer(section);
    // The highest valid index: a style with four bands offers 0 to 3 in each of the three boxes.
    // There is no gradient box here, as the bands feed red, green and blue directly.
    const int last = s.m_Bands - 1;
    using W = LayerStyleWidget;
    section->addWidget(new QLabel("Red Display Band"));
    AddBandBox(section, this, last, s.m_IndexB1, &W::OnBandChanged1);
    AddRangeRows(section, this, s.m_Intervalb1, &W::OnMinValueChanged1, &W::OnMaxValueChanged1, &W::OnUpdateMinMax1);
    section->addWidget(new QLabel("Green Display Band"));
    AddBandBox(section, this, last, s.m_IndexB2, &W::OnBandChanged2);
    AddRangeRows(section, this, s.m_Intervalb2, &W::OnMinValueChanged2, &W::OnMaxValueChanged2, &W::OnUpdateMinMax2);
    section->addWidget(new QLabel("Blue Display Band"));
    AddBandBox(section, this, last, s.m_IndexB3, &W::OnBandChanged3);
    AddRangeRows(section, this, s.m_Intervalb3, &W::OnMinValueChanged3, &W::OnMaxValueChanged3, &W::OnUpdateMinMax3);
}

// Moves the slider to the style's current time. If the slider stands at 11 and the time is 12, it
// emits valueChanged and TimeChanged stores 12 once more; if it already stands at 12 nothing is
// emitted, so the exchange ends there. Styles without time have no slider, hence the null test.
void LayerStyleWidget::OnTimingChanged()
{
    if (m_Timeslider != nullptr) {
        m_Timeslider->setValue(m_Style->m_CurrentTime);
    }
}

// Takes over a fill style picked in the box. The whole part is stored before the sliders move,
// because each slider's slot sends the stored part back to the box; with the old part still in
// place, the box would fall back to the previous style.
void LayerStyleWidget::FillPartChanged(KRZFillStyle KRZStyle::*part, const FillControls &c)
{
    // A copy, taken before anything is written. The slots started below change what the box holds,
    // and the later lines still need the values that were picked.
    const KRZFillStyle chosen = c.box->GetCurrentGradient();
    if (!WriteStyle([&](KRZStyle &s) { s.*part = chosen; })) {
        return;
    }
    // Outside the lock: each control's own slot stores what it now shows.
    c.size->setValue(int(chosen.m_LineSize));
    // A slider emits only when its value changes. With a picked angle of 45.5, a slider standing
    // at 10 moves to 45 and its slot stores 45.0; one already at 45 stays silent and the style
    // keeps 45.5.
    c.angle->setValue(int(chosen.m_LineAngle));
    c.separation->setValue(int(chosen.m_LineSeperation));
    c.color1->setColor(chosen.m_Color1.ToQColorClamped());
    c.color2->setColor(chosen.m_Color2.ToQColorClamped());
}

// The line counterpart of FillPartChanged, with the same order: store the part first, then move
// the controls.
void LayerStyleWidget::LinePartChanged(KRZLineStyle KRZStyle::*part, const LineControls &c)
{
    const KRZLineStyle chosen = c.box->GetCurrentGradient();
    if (!WriteStyle([&](KRZStyle &s) { s.*part = chosen; })) {
        return;
    }
    // A picked width of 0.5 becomes 0 and is raised to 1, the slider's lower end; if that moves
    // the slider, its slot stores 1.0 in the style.
    c.width->setValue(int(chosen.m_LineWMax));
    c.color1->setColor(chosen.m_Color1.ToQColorClamped());
    c.color2->setColor(chosen.m_Color2.ToQColorClamped());
}

namespace {

ColorF ToColorF(const QColor &c)
{
    ColorF f;
    f.FromQColor(c);
    return f;
}

} // namespace

// The gradient is fetched before WriteStyle, so the box is not consulted while the mutex is held.
void LayerStyleWidget::OnGradientClickedsb1()
{
    const KRZColorGradient g = m_labelGradientsb1->GetCurrentGradient();
    WriteStyle([&](KRZStyle &s) { s.m_ColorGradientb1 = g; });
}

// Writes the same field as the single band slot but reads its own box, since each section has one
// of its own.
void LayerStyleWidget::OnGradientClickeddb1()
{
    const KRZColorGradient g = m_labelGradientdb1->GetCurrentGradient();
    WriteStyle([&](KRZStyle &s) { s.m_ColorGradientb1 = g; });
}

void LayerStyleWidget::OnGradientClickeddb2()
{
    const KRZColorGradient g = m_labelGradientdb2->GetCurrentGradient();
    WriteStyle([&](KRZStyle &s) { s.m_ColorGradientb2 = g; });
}

// The controls are passed by position. Size, separation and angle are all sliders, so a changed
// order would still compile and put the values on the wrong ones.
void LayerStyleWidget::OnPolygonFSClicked()
{
    FillPartChanged(&KRZStyle::m_PolygonFillStyle, {PFCombo, PFSize, PFSeperation, PFAngle, PFColor1, PFColor2});
}
void LayerStyleWidget::OnPolygonFSSized(int v)
{
    EditFill(&KRZStyle::m_PolygonFillStyle, PFCombo, [v](KRZFillStyle &p) { p.m_LineSize = float(v); });
}
void LayerStyleWidget::OnPolygonFSSeperation(int v)
{
    EditFill(&KRZStyle::m_PolygonFillStyle, PFCombo, [v](KRZFillStyle &p) { p.m_LineSeperation = float(v); });
}
void LayerStyleWidget::OnPolygonFSAngle(int v)
{
    EditFill(&KRZStyle::m_PolygonFillStyle, PFCombo, [v](KRZFillStyle &p) { p.m_LineAngle = float(v); });
}
// The colour from the wheel is converted to the style's float colour under the mutex; the box then
// shows it along with the untouched rest of the part.
void LayerStyleWidget::OnPolygonFSColor1(QColor c)
{
    EditFill(&KRZStyle::m_PolygonFillStyle, PFCombo, [c](KRZFillStyle &p) { p.m_Color1 = ToColorF(c); });
}
void LayerStyleWidget::OnPolygonFSColor2(QColor c)
{
    EditFill(&KRZStyle::m_PolygonFillStyle, PFCombo, [c](KRZFillStyle &p) { p.m_Color2 = ToColorF(c); });
}

// The polygon outline is a part of its own, so picking a line style here leaves the polygon fill
// alone.
void LayerStyleWidget::OnPolygonLSClicked()
{
    LinePartChanged(&KRZStyle::m_PolygonLineStyle, {PLCombo, PLSizer, PLColor1, PLColor2});
}
void LayerStyleWidget::OnPolygonLSSized(int v)
{
    EditLine(&KRZStyle::m_PolygonLineStyle, PLCombo, [v](KRZLineStyle &p) { p.m_LineWMax = float(v); });
}
// The wheels and the width slider go through the same EditLine, so each changes one field and
// keeps the other two as they are.
void LayerStyleWidget::OnPolygonLSColor1(QColor c)
{
    EditLine(&KRZStyle::m_PolygonLineStyle, PLCombo, [c](KRZLineStyle &p) { p.m_Color1 = ToColorF(c); });
}
void LayerStyleWidget::OnPolygonLSColor2(QColor c)
{
    EditLine(&KRZStyle::m_PolygonLineStyle, PLCombo, [c](KRZLineStyle &p) { p.m_Color2 = ToColorF(c); });
}

// Sets the pattern controls and leaves the point size slider alone, since the picked fill style
// does not contain that size.
void LayerStyleWidget::OnPointFSClicked()
{
    FillPartChanged(&KRZStyle::m_PointFillStyle, {PoFCombo, PoFSize, PoFSeperation, PoFAngle, PoFColor1, PoFColor2});
}
void LayerStyleWidget::OnPointFSSized(int v)
{
    EditFill(&KRZStyle::m_PointFillStyle, PoFCombo, [v](KRZFillStyle &p) { p.m_LineSize = float(v); });
}
// Writes straight through WriteStyle and skips the box, because the fill style that the box shows
// is not affected.
void LayerStyleWidget::OnPointSized(int v)
{
    WriteStyle([v](KRZStyle &s) { s.m_PointSize = float(v); });
}
void LayerStyleWidget::OnPointFSSeperation(int v)
{
    EditFill(&KRZStyle::m_PointFillStyle, PoFCombo, [v](KRZFillStyle &p) { p.m_LineSeperation = float(v); });
}
void LayerStyleWidget::OnPointFSAngle(int v)
{
    EditFill(&KRZStyle::m_PointFillStyle, PoFCombo, [v](KRZFillStyle &p) { p.m_LineAngle = float(v); });
}
void LayerStyleWidget::OnPointFSColor1(QColor c)
{
    EditFill(&KRZStyle::m_PointFillStyle, PoFCombo, [c](KRZFillStyle &p) { p.m_Color1 = ToColorF(c); });
}
void LayerStyleWidget::OnPointFSColor2(QColor c)
{
    EditFill(&KRZStyle::m_PointFillStyle, PoFCombo, [c](KRZFillStyle &p) { p.m_Color2 = ToColorF(c); });
}

// Works on the outline of points; the fill of the same points has its own box and its own part of
// the style.
void LayerStyleWidget::OnPointLSClicked()
{
    LinePartChanged(&KRZStyle::m_PointLineStyle, {PoLCombo, PoLSizer, PoLColor1, PoLColor2});
}
void LayerStyleWidget::OnPointLSSized(int v)
{
    EditLine(&KRZStyle::m_PointLineStyle, PoLCombo, [v](KRZLineStyle &p) { p.m_LineWMax = float(v); });
}
void LayerStyleWidget::OnPointLSColor1(QColor c)
{
    EditLine(&KRZStyle::m_PointLineStyle, PoLCombo, [c](KRZLineStyle &p) { p.m_Color1 = ToColorF(c); });
}
void LayerStyleWidget::OnPointLSColor2(QColor c)
{
    EditLine(&KRZStyle::m_PointLineStyle, PoLCombo, [c](KRZLineStyle &p) { p.m_Color2 = ToColorF(c); });
}

// The same pattern for line features, which have a line part and no fill.
void LayerStyleWidget::OnLineLSClicked()
{
    LinePartChanged(&KRZStyle::m_LineLineStyle, {LLCombo, LLSizer, LLColor1, LLColor2});
}
void LayerStyleWidget::OnLineLSSized(int v)
{
    EditLine(&KRZStyle::m_LineLineStyle, LLCombo, [v](KRZLineStyle &p) { p.m_LineWMax = float(v); });
}
void LayerStyleWidget::OnLineLSColor1(QColor c)
{
    EditLine(&KRZStyle::m_LineLineStyle, LLCombo, [c](KRZLineStyle &p) { p.m_Color1 = ToColorF(c); });
}
void LayerStyleWidget::OnLineLSColor2(QColor c)
{
    EditLine(&KRZStyle::m_LineLineStyle, LLCombo, [c](KRZLineStyle &p) { p.m_Color2 = ToColorF(c); });
}

// Reading the range from the map is left to the layer row's own button.
void LayerStyleWidget::OnUpdateMinMax() {}
void LayerStyleWidget::OnUpdateMinMax1() {}
void LayerStyleWidget::OnUpdateMinMax2() {}
void LayerStyleWidget::OnUpdateMinMax3() {}

// The single band rows edit the first interval, so they share the slots of the first band.
void LayerStyleWidget::OnMaxValueChanged(double v)
{
    OnMaxValueChanged1(v);
}
void LayerStyleWidget::OnMinValueChanged(double v)
{
    OnMinValueChanged1(v);
}
// Changes which band is read and leaves the interval as it is, so the range set for the former
// band also applies to the new one until it is edited.
void LayerStyleWidget::OnBandChanged1(int b)
{
    WriteStyle([b](KRZStyle &s) { s.m_IndexB1 = b; });
}
// The box works in double and the style in float, so large values lose their last digits: 16777217
// is stored as 16777216.
void LayerStyleWidget::OnMinValueChanged1(double v)
{
    WriteStyle([v](KRZStyle &s) { s.m_Intervalb1.m_min = float(v); });
}
void LayerStyleWidget::OnMaxValueChanged1(double v)
{
    WriteStyle([v](KRZStyle &s) { s.m_Intervalb1.m_max = float(v); });
}
void LayerStyleWidget::OnBandChanged2(int b)
{
    WriteStyle([b](KRZStyle &s) { s.m_IndexB2 = b; });
}
void LayerStyleWidget::OnMinValueChanged2(double v)
{
    WriteStyle([v](KRZStyle &s) { s.m_Intervalb2.m_min = float(v); });
}
void LayerStyleWidget::OnMaxValueChanged2(double v)
{
    WriteStyle([v](KRZStyle &s) { s.m_Intervalb2.m_max = float(v); });
}
// Connected in the multi band section alone, as the other two sections have no third band.
void LayerStyleWidget::OnBandChanged3(int b)
{
    WriteStyle([b](KRZStyle &s) { s.m_IndexB3 = b; });
}
void LayerStyleWidget::OnMinValueChanged3(double v)
{
    WriteStyle([v](KRZStyle &s) { s.m_Intervalb3.m_min = float(v); });
}
void LayerStyleWidget::OnMaxValueChanged3(double v)
{
    WriteStyle([v](KRZStyle &s) { s.m_Intervalb3.m_max = float(v); });
}

// This and the other check box slots store the state they are given and leave the related flags
// alone, so switching one mode on does not switch another off.
void LayerStyleWidget::OnVelocityClicked(bool state)
{
    WriteStyle([state](KRZStyle &s) { s.m_IsVelocity = state; });
}
void LayerStyleWidget::OnVelSpacingChanged(int val)
{
    WriteStyle([val](KRZStyle &s) { s.m_VelSpacing = val; });
}
void LayerStyleWidget::OnDemClicked(bool x)
{
    WriteStyle([x](KRZStyle &s) { s.m_IsDEM = x; });
}
void LayerStyleWidget::OnHSClicked(bool x)
{
    WriteStyle([x](KRZStyle &s) { s.m_IsHS = x; });
}
void LayerStyleWidget::OnDemScaleChanged(double scale)
{
    WriteStyle([scale](KRZStyle &s) { s.DemScale = float(scale); });
}
// The dial gives whole degrees from 0 to 360, stored as a float.
void LayerStyleWidget::OnHSAngle1Changed(int x)
{
    WriteStyle([x](KRZStyle &s) { s.angle_hor = float(x); });
}
void LayerStyleWidget::OnHSAngle2Changed(int x)
{
    WriteStyle([x](KRZStyle &s) { s.angle_vert = float(x); });
}
// Reached both when the user drags the slider and when OnTimingChanged moves it, so it must do
// nothing that would be wrong during playback.
void LayerStyleWidget::TimeChanged(int t)
{
    WriteStyle([t](KRZStyle &s) { s.m_CurrentTime = t; });
}
// Leaves the current time alone, so playback goes on from where a pause left it.
void LayerStyleWidget::OnAnimationStart()
{
    WriteStyle([](KRZStyle &s) { s.m_Play = true; });
}
void LayerStyleWidget::OnAnimationPause()
{
    WriteStyle([](KRZStyle &s) { s.m_Play = false; });
}
// Stops and goes back to the first time step. Both fields change under one lock, so nobody holding
// the mutex sees playback halted at the old time. The slider is not moved here; it follows with
// the next OnTimingChanged.
void LayerStyleWidget::OnAnimationStop()
{
    WriteStyle([](KRZStyle &s) {
        s.m_Play = false;
        s.m_CurrentTime = s.m_TimeMin;
    });
}
void LayerStyleWidget::PlaySpeedChanged(double x)
{
    WriteStyle([x](KRZStyle &s) { s.m_PlaySpeed = float(x); });
}
void LayerStyleWidget::OnSurfaceClicked(bool x)
{
    WriteStyle([x](KRZStyle &s) { s.m_IsSurface = x; });
}
// Just the flag changes; the band indices and their intervals stay as they are.
void LayerStyleWidget::OnSurfaceSecondClicked(bool x)
{
    WriteStyle([x](KRZStyle &s) { s.m_UseSecondDuoBandAsHeight = x; });
}
void LayerStyleWidget::OnSurfaceFlowClicked(bool x)
{
    WriteStyle([x](KRZStyle &s) { s.m_IsSurfaceFlow = x; });
}
