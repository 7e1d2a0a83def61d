// The view-layer functions that scripts call (on the script's thread).
#include "interface/mapview/mapviewtool.h"

#include "common/error/krzerror.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "interface/styles/krzstyle.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"
#include "spatial/geo/raster/ctmap.h"
#include "spatial/geo/shapes/shapefile.h"

#include <iostream>

namespace
{

// The layer gets a copy, so it does not depend on what the script later does with its own map. A
// map without a file name is flagged as having no file.
UILayer *RasterLayerOver(cTMap *m, QString name, bool native)
{
    cTMap *copy = m->GetCopy();
    return new UIRasterLayer(copy, name, !copy->AS_FileName.isEmpty(), copy->AS_FileName, native);
}

UILayer *VectorLayerOver(ShapeFile *s, QString name, bool native)
{
    auto *copy = new ShapeFile();
    copy->CopyFrom(s);
    return new UIVectorLayer(copy, name, !s->AS_FileName.isEmpty(), s->AS_FileName, native);
}

} // namespace

// Binds the script declarations to methods of this object. The pointer is stored in the engine, so
// this object must outlive any script that calls them.
void MapViewTool::SetScriptFunctions(ScriptManager *sm)
{
    std::cout << "add viewlayer calls " << this << std::endl;
    if (sm == nullptr || sm->m_Engine == nullptr) {
        return;
    }
    KRZScriptEngine *e = sm->m_Engine;
    // The declaration and the C++ signature must be changed together. Overloaded methods need
    // asMETHODPR with their parameter list; asMETHOD is enough for a name that exists once.
    e->RegisterGlobalFunction("int AddViewLayer(Map &in map, string name, bool removeable = false)",
                              asMETHODPR(MapViewTool, AddLayerFromScript, (cTMap *, QString, bool), int),
                              asCALL_THISCALL_ASGLOBAL, this);
    e->RegisterGlobalFunction("int AddViewLayer(Shapes &in shapes, string name, bool removeable = false)",
                              asMETHODPR(MapViewTool, AddLayerFromScript, (ShapeFile *, QString, bool), int),
                              asCALL_THISCALL_ASGLOBAL, this);
    e->RegisterGlobalFunction("void RemoveViewLayer(int id)", asMETHOD(MapViewTool, RemoveLayerFromScript),
                              asCALL_THISCALL_ASGLOBAL, this);
    e->RegisterGlobalFunction("void ReplaceViewLayer(int id, Map &in map)",
                              asMETHODPR(MapViewTool, ReplaceLayerFromScript, (int, cTMap *), void),
                              asCALL_THISCALL_ASGLOBAL, this);
    e->RegisterGlobalFunction("void ReplaceViewLayer(int id, Shapes &in shapes)",
                              asMETHODPR(MapViewTool, ReplaceLayerFromScript, (int, ShapeFile *), void),
                              asCALL_THISCALL_ASGLOBAL, this);
    e->RegisterGlobalFunction("int GetViewLayerMapId(string name)", asMETHOD(MapViewTool, GetLayerMapId),
                              asCALL_THISCALL_ASGLOBAL, this);
    e->RegisterGlobalFunction("int GetViewLayerShapesId(string name)", asMETHOD(MapViewTool, GetLayerShapesId),
                              asCALL_THISCALL_ASGLOBAL, this);
    e->RegisterGlobalFunction("Map& GetViewLayerMap(int id)", asMETHOD(MapViewTool, ScriptGetLayerMap),
                              asCALL_THISCALL_ASGLOBAL, this);
    e->RegisterGlobalFunction("Shapes& GetViewLayerShapes(int id)", asMETHOD(MapViewTool, ScriptGetLayerShapeFile),
                              asCALL_THISCALL_ASGLOBAL, this);
}

// A null map gives -1, which the functions taking an id treat as no layer. A layer that is not
// removeable is passed on as native.
int MapViewTool::AddLayerFromScript(cTMap *m, QString name, bool removeable)
{
    return m == nullptr ? -1 : AddScriptLayer(RasterLayerOver(m, name, !removeable));
}

int MapViewTool::AddLayerFromScript(ShapeFile *s, QString name, bool removeable)
{
    return s == nullptr ? -1 : AddScriptLayer(VectorLayerOver(s, name, !removeable));
}

int MapViewTool::AddScriptLayer(UILayer *l)
{
    // The style is set before the layer joins the window, so it is not listed unstyled. The script
    // uses the returned id to replace, remove or read the layer.
    l->SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI), true);
    m_WorldWindow->AddUILayer(l, true);
    return l->GetID();
}

// Also logs the refusal, with the name of the script function in what. The layer must not be null,
// so callers test that first in the same condition.
bool MapViewTool::RefusedForEdit(UILayer *l, const char *what)
{
    if (!l->IsBeingEdited()) {
        return false;
    }
    AddMessage(QString("%1: the layer \"%2\" is being edited and stays as it is").arg(what, l->GetName()), 0);
    return true;
}

// A negative or unknown id is ignored without a message, so a script can pass on the -1 of a
// failed add.
void MapViewTool::RemoveLayerFromScript(int id)
{
    UILayer *l = id >= 0 ? m_WorldWindow->GetUILayerFromID(id) : nullptr;
    if (l != nullptr && !RefusedForEdit(l, "RemoveViewLayer")) {
        m_WorldWindow->RemoveUILayer(l, false);
    }
}

void MapViewTool::ReplaceLayerFromScript(int id, cTMap *m)
{
    // A null map becomes id -1, which makes ReplaceScriptLayer return before it calls the builder.
    // The builder runs within this call, so the captured pointer is still valid.
    ReplaceScriptLayer(m != nullptr ? id : -1, [m](QString name, bool native) { return RasterLayerOver(m, name, native); });
}

void MapViewTool::ReplaceLayerFromScript(int id, ShapeFile *s)
{
    ReplaceScriptLayer(s != nullptr ? id : -1, [s](QString name, bool native) { return VectorLayerOver(s, name, native); });
}

void MapViewTool::ReplaceScriptLayer(int id, const std::function<UILayer *(QString, bool)> &build)
{
    UILayer *old = id >= 0 ? m_WorldWindow->GetUILayerFromID(id) : nullptr;
    if (old == nullptr || RefusedForEdit(old, "ReplaceViewLayer")) {
        return;
    }
    // Built once the old layer is known to be replaceable, so no data is copied in vain. The new
    // layer takes over its name, native flag and style.
    UILayer *l = build(old->GetName(), old->IsNative());
    l->SetStyle(old->GetStyle(), true);
    m_WorldWindow->ReplaceUILayer(old, l);
}

// A layer that has this name but holds no maps gives -1, just as an unknown or empty name does.
int MapViewTool::GetLayerMapId(QString name)
{
    UILayer *l = name.isEmpty() ? nullptr : m_WorldWindow->GetUILayerFromName(name);
    return l != nullptr && l->GetMapCount() > 0 ? l->GetID() : -1;
}

int MapViewTool::GetLayerShapesId(QString name)
{
    UILayer *l = name.isEmpty() ? nullptr : m_WorldWindow->GetUILayerFromName(name);
    return l != nullptr && !l->GetShapeFiles().isEmpty() ? l->GetID() : -1;
}

// Gives the layer's own first map, not a copy as AddViewLayer makes. The script type is a
// reference and needs an object, hence the empty map when nothing is found.
cTMap *MapViewTool::ScriptGetLayerMap(int id)
{
    UILayer *l = id >= 0 ? m_WorldWindow->GetUILayerFromID(id) : nullptr;
    if (l != nullptr && !l->GetMaps().isEmpty()) {
        return l->GetMaps().first();
    }
    return new cTMap();
}

ShapeFile *MapViewTool::ScriptGetLayerShapeFile(int id)
{
    UILayer *l = id >= 0 ? m_WorldWindow->GetUILayerFromID(id) : nullptr;
    if (l != nullptr && !l->GetShapeFiles().isEmpty()) {
        return l->GetShapeFiles().first();
    }
    return new ShapeFile();
}
