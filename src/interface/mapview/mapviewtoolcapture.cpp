// Scenes, image and video capture and the time animation of the map view tab.
#include "interface/mapview/mapviewtool.h"

#include "common/error/krzerror.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/geowindowstate.h"
#include "interface/layer/uilayer.h"
#include "io/multimedia/videoexporter.h"
#include "openglcl/openglclmanager.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{

const char *const SceneFilter = "Geo Scene Files (*.gsc)";

// A failure the user must see: a message box and a level-0 line.
void Report(const QString &text)
{
    AddMessage(text, 0);
    QMessageBox::critical(nullptr, "Kelvaroz", text);
}

// One tick of a playing layer's time (style lock held).
void AdvanceTime(KRZStyle &s)
{
    // m_TimePassed gathers 0.01 per tick until it exceeds m_PlaySpeed, so a larger value plays
    // slower: 0.055 gives a step at the sixth tick.
    s.m_TimePassed += 0.01f;
    // Both ends count, so 0 to 9 gives 10 steps; an inverted range still gives 1, which keeps the
    // cap below positive.
    const int range = std::max(s.m_TimeMax - s.m_TimeMin + 1, 1);
    double steps = 0.0;
    // A speed that is not positive and finite would make the quotient
    // infinite or undefined: such a layer steps once per tick.
    if (!(std::isfinite(s.m_PlaySpeed) && s.m_PlaySpeed > 0.0f)) {
        steps = 1.0;
    } else {
        const double q = s.m_TimePassed / s.m_PlaySpeed;
        if (!(q > 1.0)) {
            return;
        }
        steps = std::max(std::floor(q), 1.0);
    }
    // The cap comes before the cast to int: a tiny speed such as 1e-12 gives a quotient near 1e10,
    // which an int cannot hold.
    steps = std::min(steps, static_cast<double>(range));
    // The remainder is dropped: a speed of 0.004 gives 2.5 in one tick, the time moves by 2 and
    // the half step is lost.
    s.m_TimePassed = 0.0f;
    s.m_CurrentTime = static_cast<int>(steps) + s.m_CurrentTime;
    // The excess is not carried over: at 8 in a range of 0 to 9, three steps give 11 and so 0.
    if (s.m_CurrentTime > s.m_TimeMax) {
        s.m_CurrentTime = s.m_TimeMin;
    }
}

} // namespace

void MapViewTool::SavePressed() { SaveScene(); }
void MapViewTool::SaveAsPressed() { SaveScene(); }
void MapViewTool::NewPressed() {}

void MapViewTool::SaveScene()
{
    // The scene is turned to text before the dialog opens, so the file holds the view as it was
    // when the button was pressed.
    QJsonObject obj;
    m_WorldWindow->SaveTo(&obj);
    const QByteArray text = QJsonDocument(obj).toJson(QJsonDocument::Indented);

    QString name = QFileDialog::getSaveFileName(nullptr, "Save Geo Scene", QDir::homePath(), SceneFilter);
    if (name.isEmpty()) {
        return;
    }
    if (!name.endsWith("gsc", Qt::CaseInsensitive)) {
        name += ".gsc";
    }
    // Staged: a failed write leaves an existing file as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        Report("Could not save the scene to " + name + ": " + file.errorString());
    }
}

void MapViewTool::LoadPressed()
{
    // An active edit stops the load before a file is chosen. Further down, each failed check
    // returns before LoadFrom, so the current scene stays in place.
    if (m_Edit.IsActive()) {
        QMessageBox::warning(nullptr, "Kelvaroz", "Stop editing before loading a scene.");
        return;
    }
    const QString name = QFileDialog::getOpenFileName(nullptr, "Open Geo Scene", QDir::homePath(), SceneFilter);
    if (name.isEmpty()) {
        return;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        Report("Could not open the scene " + name + ": " + file.errorString());
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        Report("Could not read the scene " + name + ": " + error.errorString() + " at offset " +
               QString::number(error.offset));
        return;
    }
    // Valid JSON can also have an array at its top, which parses without error and so needs a test
    // of its own.
    if (!doc.isObject()) {
        Report("Could not read the scene " + name + ": the file holds no scene object");
        return;
    }
    QJsonObject obj = doc.object();
    m_WorldWindow->LoadFrom(&obj);
}

// Image and video capture share this state. The centre and width come from the current look, the
// height from the shape of the picture.
GeoWindowState MapViewTool::CaptureState(int w, int h)
{
    const BoundingBox look = m_WorldWindow->GetLook();
    GeoWindowState s;
    const float pw = static_cast<float>(std::max(w, 1));
    const float ph = static_cast<float>(std::max(h, 1));
    s.scr_pixwidth = s.scr_width = pw;
    s.scr_pixheight = s.scr_height = ph;
    s.scr_ratio = ph / pw;
    s.width = s.scale = static_cast<float>(std::fabs(look.m_MaxX - look.m_MinX));
    // A look 200 wide drawn at 1000 x 500 pixels covers 100 in height, so the map is not stretched
    // to fit the picture.
    s.height = s.width * ph / pw;
    s.translation_x = static_cast<float>(look.GetCenterX());
    s.translation_y = static_cast<float>(look.GetCenterY());
    s.tlx = s.translation_x - s.width / 2.0f;
    s.brx = s.translation_x + s.width / 2.0f;
    s.tly = s.translation_y - s.height / 2.0f;
    s.bry = s.translation_y + s.height / 2.0f;
    const float m = (pw + ph) / 2.0f;
    // m is the mean side, and the test amounts to m above 500: 1920 x 1080 gives 1500 and a scale
    // of 1.5, 400 x 400 gives 0.5.
    s.ui_scale = m * 0.05f > 25.0f ? m / 1000.0f : 0.5f;
    s.ui_scalem = 1.0f;
    s.ui_scale2d3d = 1.0f;
    s.draw_ui = true;
    s.draw_legends = true;
    s.draw_lines = false;
    s.is_3d = false;
    s.is_globe = false;
    s.legendindex = 0;
    s.legendtotal = 1;
    s.no_async = true;
    s.projection = m_WorldWindow->GetCurrentProjection();
    return s;
}

void MapViewTool::OnImageRecord()
{
    const QString path = m_RecordImFile->text();
    QImage *image = m_WorldWindow->DoExternalDraw(CaptureState(m_WidthImBox->value(), m_HeightImBox->value()));
    // The drawn image belongs to this function and is deleted on both paths; deleting a null
    // pointer does nothing.
    if (image == nullptr || image->isNull()) {
        delete image;
        Report("Could not render the image for " + path);
        return;
    }
    std::cout << "captured screen: " << image->width() << " " << image->height() << std::endl;
    if (!image->save(path)) {
        Report("Could not save the image " + path);
    }
    delete image;
}

// The division is between integers: 1920 x 1080 gives 1920 * 1 * 3125 = 6000000, a height below
// 1080 gives 0 and so the floor of 350000.
int MapViewTool::VideoBitRate(int w, int h) { return std::max(w * (h / 1080) * 3125, 350000); }

// The size fields are locked while recording because GetVideoFrame reads them again for each
// frame, and the encoder was set up for the size at the start.
void MapViewTool::SetRecordingInputs(bool recording)
{
    m_RecordButton->setEnabled(!recording);
    m_StopButton->setEnabled(recording);
    m_DelButton->setEnabled(recording);
    for (QWidget *w : QList<QWidget *>{m_FPSBox, m_RecordFPSBox, m_WidthBox, m_HeightBox, m_RecordFile}) {
        w->setEnabled(!recording);
    }
}

void MapViewTool::OnVideoRecord()
{
    SetRecordingInputs(true);
    // m_FPSBox holds the seconds between captures, so 0.5 means 500 ms; the rate passed to the
    // encoder comes from m_RecordFPSBox.
    m_VideoTimer.start(static_cast<int>(m_FPSBox->value() * 1000.0));
    const QString file = m_RecordFile->text();
    const int w = m_WidthBox->value();
    const int h = m_HeightBox->value();
    const int rate = static_cast<int>(m_RecordFPSBox->value());
    m_NullFrameLogged = false;
    m_VideoCapture = new VideoCapture();
    m_VideoCapture->Init(w, h, rate, VideoBitRate(w, h), file);
    if (m_VideoCapture->cctx == nullptr) {
        // Init refused (it logged why) and opened no encoder: nothing to finish.
        delete m_VideoCapture;
        // Cleared before EndRecording, which would otherwise call Finish on the deleted object.
        m_VideoCapture = nullptr;
        EndRecording(false);
        Report(QString("Could not start the recording %1 at %2 x %3 pixels (width and height must be even)")
                   .arg(file)
                   .arg(w)
                   .arg(h));
    }
}

void MapViewTool::GetVideoFrame()
{
    // The timer repeats: a tick during the dialog is dropped, not deferred,
    // as deferred ticks would pile up while it stays open and all capture at its close.
    if (m_VideoCapture == nullptr || DialogOpen()) {
        return;
    }
    std::cout << "get video frame " << std::endl;
    QImage *image = m_WorldWindow->DoExternalDraw(CaptureState(m_WidthBox->value(), m_HeightBox->value()));
    if (image == nullptr || image->isNull()) {
        // The encoder needs whole frames: this one is skipped.
        if (!m_NullFrameLogged) {
            AddMessage("No image could be drawn for the video frame; frames without one are skipped", 0);
            m_NullFrameLogged = true;
        }
    } else {
        // Rows of a QImage can be padded, so their length in bytes goes along with the pixels.
        m_VideoCapture->AddFrame(image->bits(), image->bytesPerLine());
    }
    delete image;
    // The interval is counted anew from the end of this draw: 100 ms and a draw of 40 ms give a
    // frame about every 140 ms.
    m_VideoTimer.start(static_cast<int>(m_FPSBox->value() * 1000.0));
}

void MapViewTool::EndRecording(bool save)
{
    // The timer stops first, so no later tick asks for a frame of a finished capture.
    m_VideoTimer.stop();
    if (m_RecordButton != nullptr) {
        SetRecordingInputs(false);
    }
    if (m_VideoCapture != nullptr) {
        m_VideoCapture->Finish(save);
        delete m_VideoCapture;
        m_VideoCapture = nullptr;
    }
}

void MapViewTool::OnVideoStop() { EndRecording(true); }

void MapViewTool::OnVideoDel() { EndRecording(false); }

void MapViewTool::AnimationUpdate()
{
    // Without time steps nothing can play: the tick leaves the layer lock,
    // which the render loop holds for most of each frame, alone.
    if (!m_HasTimeLayers || m_WorldWindow == nullptr || DialogOpen()) {
        return;
    }
    // After 50 ms the tick is given up and m_TimePassed stays as it is: the animation slows down,
    // but the interface does not hang behind the render loop.
    if (!m_WorldWindow->m_UILayerMutex.tryLock(50)) {
        return;
    }
    for (UILayer *l : m_WorldWindow->m_UILayerList) {
        if (!l->IsUser()) {
            continue;
        }
        // The style lock is taken inside the layer list lock and released at the end of each pass,
        // so one style at a time is held here.
        QMutexLocker style(l->GetStyleMutex());
        KRZStyle &s = *l->GetStyleRef();
        if (s.m_HasTime && s.m_Play) {
            AdvanceTime(s);
        }
    }
    m_WorldWindow->m_UILayerMutex.unlock();
    for (LayerWidget *row : Rows()) {
        if (row != nullptr) {
            row->OnTimingChanged();
        }
    }
}
