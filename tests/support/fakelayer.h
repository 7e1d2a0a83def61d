#pragma once

#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/uilayer.h"

#include <QString>

namespace krztest {

// A layer whose required operations do nothing, for tests of what the bases
// and the world window do with any layer.
class FakeLayer : public UILayer
{
public:
    using UILayer::UILayer;
    QString layertypeName() override { return "FakeLayer"; }
    void OnPrepare(OpenGLCLManager *, GeoWindowState) override {}
    void OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDestroy(OpenGLCLManager *) override {}
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void UpdatePositionInfo(OpenGLCLManager *) override {}
};

// A geo layer with the geo base's operations.
class FakeGeoLayer : public UIGeoLayer
{
public:
    using UIGeoLayer::UIGeoLayer;
    QString layertypeName() override { return "FakeGeoLayer"; }
};

} // namespace krztest

#include "interface/layer/uilayereditor.h"

#include <QStringList>

#include <utility>

namespace krztest {

// An editor whose required operations do nothing.
class FakeEditor : public UILayerEditor
{
public:
    using UILayerEditor::UILayerEditor;
    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDestroy(OpenGLCLManager *) override {}
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
};

// A layer or editor that writes every frame and input call it receives, with
// its arguments, as one line "<tag> <call> <arguments>" into a shared log, so
// that tests can check what reached whom and in which order.
template <typename Base>
class InputRecorder : public Base
{
public:
    QStringList *m_Log;
    QString m_Tag;

    template <typename... Args>
    InputRecorder(QStringList *log, QString tag, Args &&...args)
        : Base(std::forward<Args>(args)...), m_Log(log), m_Tag(std::move(tag))
    {
    }

    void OnFrame(float, GLFWwindow *) override { Write("OnFrame"); }
    void OnMouseMove(KRZVector2 pos, KRZVector2 move) override { Write("OnMouseMove", {pos.x, pos.y, move.x, move.y}); }
    void OnMouseScroll(KRZVector2 scroll, KRZVector2 sum) override
    {
        Write("OnMouseScroll", {scroll.x, scroll.y, sum.x, sum.y});
    }
    void OnMouseDrag(KRZVector2 pos, KRZVector2 drag) override { Write("OnMouseDrag", {pos.x, pos.y, drag.x, drag.y}); }
    void OnMousePressed(int button, int action) override
    {
        Write("OnMousePressed", {float(button), float(action)});
    }
    void OnKeyPressed(int key, int action, int mods) override
    {
        Write("OnKeyPressed", {float(key), float(action), float(mods)});
    }
    void OnGeoMousePressed(int button, int action, GeoWindowState, KRZVector3 geo) override
    {
        Write("OnGeoMousePressed", {float(button), float(action), geo.x, geo.y, geo.z});
    }
    void OnGeoMouseMove(GeoWindowState, KRZVector3 geo, KRZVector3 move, bool dragging) override
    {
        Write("OnGeoMouseMove", {geo.x, geo.y, geo.z, move.x, move.y, move.z, float(dragging)});
    }

private:
    void Write(const char *call, std::initializer_list<float> args = {})
    {
        QString line = m_Tag + " " + call;
        for (float a : args) {
            line += " " + QString::number(a);
        }
        m_Log->append(line);
    }
};

using RecordingLayer = InputRecorder<FakeLayer>;
using RecordingEditor = InputRecorder<FakeEditor>;

} // namespace krztest
