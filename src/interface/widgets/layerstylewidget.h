#pragma once

#include <QColor>
#include <QDialog>

class ColorWheel;
class FillStyleComboBox;
class GradientComboBox;
class KRZFillStyle;
class KRZLineStyle;
class KRZStyle;
class LineStyleComboBox;
class QDoubleSpinBox;
class QSlider;
class QVBoxLayout;
class UILayer;

// The style editor of one layer: a "General" section and one section per kind
// of content the style declares. Every control writes its field straight into
// the layer's own style, under the layer's style lock and only for the write
// itself; building the editor writes nothing. Once the layer is flagged for
// removal the editor writes nothing more and closes at its next change.
class LayerStyleWidget : public QDialog
{
    Q_OBJECT

public:
    explicit LayerStyleWidget(UILayer *l);

    // The time slider follows the style's current time.
    void OnTimingChanged();

    QVBoxLayout *m_MainLayout = nullptr;
    KRZStyle *m_Style = nullptr;
    UILayer *m_Layer = nullptr;
    LineStyleComboBox *PLCombo = nullptr;
    QSlider *PLSizer = nullptr;
    ColorWheel *PLColor1 = nullptr;
    ColorWheel *PLColor2 = nullptr;
    FillStyleComboBox *PFCombo = nullptr;
    QSlider *PFSize = nullptr;
    QSlider *PFSeperation = nullptr;
    QSlider *PFAngle = nullptr;
    ColorWheel *PFColor1 = nullptr;
    ColorWheel *PFColor2 = nullptr;
    LineStyleComboBox *LLCombo = nullptr;
    QSlider *LLSizer = nullptr;
    ColorWheel *LLColor1 = nullptr;
    ColorWheel *LLColor2 = nullptr;
    LineStyleComboBox *PoLCombo = nullptr;
    QSlider *PoLSizer = nullptr;
    ColorWheel *PoLColor1 = nullptr;
    ColorWheel *PoLColor2 = nullptr;
    FillStyleComboBox *PoFCombo = nullptr;
    QSlider *PoFSize = nullptr;
    QSlider *PoSize = nullptr;
    QSlider *PoFSeperation = nullptr;
    QSlider *PoFAngle = nullptr;
    ColorWheel *PoFColor1 = nullptr;
    ColorWheel *PoFColor2 = nullptr;
    QSlider *m_Timeslider = nullptr;
    GradientComboBox *m_labelGradientsb1 = nullptr;
    GradientComboBox *m_labelGradientdb1 = nullptr;
    GradientComboBox *m_labelGradientdb2 = nullptr;

public slots:
    void OnGradientClickedsb1();
    void OnGradientClickeddb1();
    void OnGradientClickeddb2();
    void OnPolygonFSClicked();
    void OnPolygonFSSized(int v);
    void OnPolygonFSSeperation(int v);
    void OnPolygonFSAngle(int v);
    void OnPolygonFSColor1(QColor c);
    void OnPolygonFSColor2(QColor c);
    void OnPolygonLSClicked();
    void OnPolygonLSSized(int v);
    void OnPolygonLSColor1(QColor c);
    void OnPolygonLSColor2(QColor c);
    void OnPointFSClicked();
    void OnPointFSSized(int v);
    void OnPointSized(int v);
    void OnPointFSSeperation(int v);
    void OnPointFSAngle(int v);
    void OnPointFSColor1(QColor c);
    void OnPointFSColor2(QColor c);
    void OnPointLSClicked();
    void OnPointLSSized(int v);
    void OnPointLSColor1(QColor c);
    void OnPointLSColor2(QColor c);
    void OnLineLSClicked();
    void OnLineLSSized(int v);
    void OnLineLSColor1(QColor c);
    void OnLineLSColor2(QColor c);
    void OnUpdateMinMax();
    void OnMaxValueChanged(double v);
    void OnMinValueChanged(double v);
    void OnUpdateMinMax1();
    void OnBandChanged1(int b);
    void OnMinValueChanged1(double v);
    void OnMaxValueChanged1(double v);
    void OnUpdateMinMax2();
    void OnBandChanged2(int b);
    void OnMinValueChanged2(double v);
    void OnMaxValueChanged2(double v);
    void OnUpdateMinMax3();
    void OnBandChanged3(int b);
    void OnMinValueChanged3(double v);
    void OnMaxValueChanged3(double v);
    void OnVelocityClicked(bool state);
    void OnVelSpacingChanged(int val);
    void OnDemClicked(bool x);
    void OnHSClicked(bool x);
    void OnDemScaleChanged(double scale);
    void OnHSAngle1Changed(int x);
    void OnHSAngle2Changed(int x);
    void TimeChanged(int t);
    void OnAnimationStart();
    void OnAnimationPause();
    void OnAnimationStop();
    void PlaySpeedChanged(double x);
    void OnSurfaceClicked(bool x);
    void OnSurfaceSecondClicked(bool x);
    void OnSurfaceFlowClicked(bool x);

private:
    // Runs write on the style under the style lock; false (and the editor
    // closes) once the layer is to be removed.
    template <typename Write> bool WriteStyle(Write write);

    // A fill part's controls, and a line part's, as a section holds them.
    struct FillControls
    {
        FillStyleComboBox *box;
        QSlider *size;
        QSlider *separation;
        QSlider *angle;
        ColorWheel *color1;
        ColorWheel *color2;
    };
    struct LineControls
    {
        LineStyleComboBox *box;
        QSlider *width;
        ColorWheel *color1;
        ColorWheel *color2;
    };
    // The part takes the box's style; sliders and wheels then show it, and
    // their own slots store what they show.
    void FillPartChanged(KRZFillStyle KRZStyle::*part, const FillControls &c);
    void LinePartChanged(KRZLineStyle KRZStyle::*part, const LineControls &c);
    // Stores into the part and shows the changed part in its box.
    template <typename Edit> void EditFill(KRZFillStyle KRZStyle::*part, FillStyleComboBox *box, Edit edit);
    template <typename Edit> void EditLine(KRZLineStyle KRZStyle::*part, LineStyleComboBox *box, Edit edit);

    void BuildGeneral(QVBoxLayout *list);
    void BuildSingleBand(QVBoxLayout *list);
    void BuildDuoBand(QVBoxLayout *list);
    void BuildMultiBand(QVBoxLayout *list);
    void BuildTimeRows(QVBoxLayout *section);
};
