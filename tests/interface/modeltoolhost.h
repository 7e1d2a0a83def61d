#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QWidget>

#include <memory>

#include "interface/mapview/mapviewtool.h"
#include "interface/modeltool.h"
#include "model/modeltest.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/openglclmanager.h"
#include "support/messagelog.h"

namespace krztest {

// The recent-run-file list that a model tool of this test process reads and writes.
inline QString RunfileList()
{
    return QCoreApplication::applicationDirPath() + "/runfiles.ini";
}

inline QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

inline void WriteText(const QString &path, const QString &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

// A model tool as the main window makes it, over a stub model and a parameter table of the
// test's own. The model goes before the tool, as at the program's shutdown.
class ModelToolHost
{
public:
    ModelToolHost()
    {
        EnsureLog();
        model = std::make_unique<StubModel>(&manager, &parameters);
        host = std::make_unique<QWidget>();
        mapView = new MapViewTool(model.get(), &record, nullptr, nullptr, host.get());
    }
    ~ModelToolHost()
    {
        pump.reset();
        model->Destroy();
        model.reset();
        host.reset();
        FreeOutletSeries(&record);
    }
    ModelToolHost(const ModelToolHost &) = delete;
    ModelToolHost &operator=(const ModelToolHost &) = delete;

    ModelTool *Build()
    {
        tool = new ModelTool(model.get(), &record, mapView, &parameters, host.get());
        return tool;
    }
    void StartPump() { pump = std::make_unique<RenderPump>(&manager, model.get()); }

    // The position of the row of the parameter of that name, or -1.
    int RowId(const QString &name) const
    {
        for (int i = 0; i < tool->m_ParameterWidgetList.size(); ++i) {
            if (tool->m_ParameterWidgetList.at(i).m_ParameterName == name) {
                return i;
            }
        }
        return -1;
    }
    const ParameterWidget &Row(const QString &name) const { return tool->m_ParameterWidgetList.at(RowId(name)); }
    KRZParameter &Parameter(const QString &name)
    {
        for (KRZParameter &p : parameters.m_Parameters) {
            if (p.m_Name == name) {
                return p;
            }
        }
        static KRZParameter none;
        return none;
    }

    OpenGLCLManager manager;
    ParameterManager parameters;
    std::unique_ptr<StubModel> model;
    MODELTOINTERFACE record;
    std::unique_ptr<QWidget> host;
    MapViewTool *mapView = nullptr;
    ModelTool *tool = nullptr;
    std::unique_ptr<RenderPump> pump;
};

} // namespace krztest
