#pragma once

#include "interface/glplot/worldwindow.h"
#include "interface/layer/uilayer.h"
#include "interface/mapview/layerwidget.h"
#include "interface/mapview/listwidgete.h"
#include "interface/mapview/mapviewtool.h"
#include "model/model.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/managertest.h"
#include "openglcl/openglclmanager.h"
#include "support/fakelayer.h"
#include "support/messagelog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTabWidget>
#include <QWidget>

#include <memory>

namespace krztest {

// Runs the queued slots that the tab's connections have posted.
inline void ServeQueued()
{
    for (int i = 0; i < 3; i++) {
        QCoreApplication::processEvents();
    }
}

// A map view tab as the main window makes it, over a real world window on a
// windowless manager, a model for its data lock and a tab widget of three
// pages ("Map View", "KRZ Model", "Console").
class MapViewHost
{
public:
    explicit MapViewHost(OpenGLCLManager *shared = nullptr)
        : manager(shared != nullptr ? shared : new OpenGLCLManager()), ownsManager(shared == nullptr)
    {
        EnsureLog();
        LinkProgramFolder();
        model = std::make_unique<KRZModel>(manager, &parameters);
        window = std::make_unique<WorldWindow>(manager);
        tabs = std::make_unique<QTabWidget>();
        tool = new MapViewTool(model.get(), &record, window.get(), tabs.get(), nullptr);
        tabs->addTab(tool, "Map View");
        tabs->addTab(new QWidget(), "KRZ Model");
        tabs->addTab(new QWidget(), "Console");
    }
    ~MapViewHost()
    {
        tabs.reset();
        model->Destroy();
        model.reset();
        // A shared manager outlives the window: it must not call it any more.
        manager->m_ListenerList.removeAll(window.get());
        window.reset();
        if (ownsManager) {
            delete manager;
        }
    }
    MapViewHost(const MapViewHost &) = delete;
    MapViewHost &operator=(const MapViewHost &) = delete;

    // A user layer added with the announcement, its rows built.
    template <typename L = FakeLayer>
    L *Add(const QString &name)
    {
        auto *l = new L(name, false, "", false);
        window->AddUILayer(l, true);
        ServeQueued();
        return l;
    }

    // A user layer with a million time steps, playing one step per animation tick.
    UILayer *AddPlaying(const QString &name)
    {
        UILayer *l = Add(name);
        KRZStyle s = l->GetStyle();
        s.m_HasTime = true;
        s.m_Play = true;
        s.m_PlaySpeed = 0.0f;
        s.m_TimeMax = 1000000;
        l->SetStyle(s, true);
        return l;
    }

    QStringList RowNames() const
    {
        QStringList names;
        for (LayerWidget *row : tool->Rows()) {
            names << (row != nullptr ? row->m_Name->text() : QString("<none>"));
        }
        return names;
    }
    LayerWidget *Row(int i) const { return tool->Rows().value(i); }

    // The world window's list by names.
    QStringList WorldNames()
    {
        QStringList names;
        QMutexLocker lock(&window->m_UILayerMutex);
        for (UILayer *l : window->m_UILayerList) {
            names << l->GetName();
        }
        return names;
    }

    OpenGLCLManager *manager;
    bool ownsManager;
    ParameterManager parameters;
    std::unique_ptr<KRZModel> model;
    MODELTOINTERFACE record;
    std::unique_ptr<WorldWindow> window;
    std::unique_ptr<QTabWidget> tabs;
    MapViewTool *tool = nullptr;
};

} // namespace krztest
