/*
 * Saves the layers of a scene to JSON and restores them. Each saved layer is one object in an
 * array, tagged with the type name under which the registry can create it again. Loading builds
 * the new layers first, marks the replaceable user layers for removal, and adds the new ones
 * through AddUILayer at the end. Elements of an unknown type are held in m_UnknownSceneLayers and
 * written out again by the next save, so they survive a round trip.
 */
#include "interface/glplot/worldwindow.h"

#include "common/error/krzerror.h"
#include "interface/layer/3d/uicloudlayer.h"
#include "interface/layer/3d/uioceanlayer.h"
#include "interface/layer/3d/uiskyboxlayer.h"
#include "interface/layer/geo/uipointcloudlayer.h"
#include "interface/layer/geo/uistreamrasterlayer.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "interface/layer/uilayer.h"
#include "interface/layer/uilayertyperegistry.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QMutexLocker>

#include <iostream>

namespace
{

const QString LayersKey = QStringLiteral("layers");
const QString TypeNameKey = QStringLiteral("TypeName");

void LogSkipped(int n, const QString &why) { AddMessage(QString("Scene layer %1: %2").arg(n).arg(why), 0); }

} // namespace

// The restorable classes are registered here, in this order, as each exists:
// "RasterStreamLayer", "VectorLayer", "PointCloudLayer", "WebTileLayer",
// "OceanLayer", "SkyLayer", "CloudLayer". A script's single map
// ("RasterLayer") is never saved, so it is not registered.
void WorldWindow::RegisterLayerTypes()
{
    // Has to run before SaveTo and LoadFrom, which use the registry without a null test.
    m_LayerRegistry = new UILayerTypeRegistry();
    m_LayerRegistry->registerModel<UIStreamRasterLayer>();
    m_LayerRegistry->registerModel<UIVectorLayer>();
    m_LayerRegistry->registerModel<UIPointCloudLayer>();
    m_LayerRegistry->registerModel<UIWebTileLayer>();
    m_LayerRegistry->registerModel<UIOceanLayer>();
    m_LayerRegistry->registerModel<UISkyBoxLayer>();
    m_LayerRegistry->registerModel<UICloudLayer>();
}

void WorldWindow::SaveTo(QJsonObject *obj)
{
    QMutexLocker lock(&m_UILayerMutex);
    QJsonArray layers;
    for (UILayer *layer : m_UILayerList) {
        // A layer flagged for removal is gone for the user already.
        if (layer->ShouldBeRemoved() || !layer->IsLayerSaveAble()) {
            continue;
        }
        const QString type = layer->layertypeName();
        // LoadFrom could not create such a type again, so it is left out.
        if (!m_LayerRegistry->isRegistered(type)) {
            continue;
        }
        QJsonObject element;
        layer->SaveLayer(&element);
        // Inserted after SaveLayer, so it replaces whatever the layer may have put under this key.
        element.insert(TypeNameKey, type);
        layers.append(element);
    }
    // Unrecognised elements go back out after the live layers; their former place among them is
    // not kept.
    for (const QJsonObject &kept : m_UnknownSceneLayers) {
        layers.append(kept);
    }
    obj->insert(LayersKey, layers);
}

void WorldWindow::LoadFrom(QJsonObject *obj)
{
    // Collected here and added after the lock is released, because AddUILayer locks m_UILayerMutex
    // itself.
    QList<UILayer *> restored;
    {
        QMutexLocker lock(&m_UILayerMutex);
        const QJsonValue layersValue = obj->value(LayersKey);
        // Without a layers array the scene stays as it is, though the signal at the end still goes
        // out.
        if (layersValue.isArray()) {
            const QJsonArray elements = layersValue.toArray();
            std::cout << "loading layer files " << elements.size() << std::endl;
            QList<QJsonObject> unknown;
            bool flagged = false;
            for (int i = 0; i < elements.size(); i++) {
                const int n = i + 1;
                if (!elements.at(i).isObject()) {
                    LogSkipped(n, "not a layer description; skipped");
                    continue;
                }
                QJsonObject element = elements.at(i).toObject();
                const QJsonValue typeValue = element.value(TypeNameKey);
                std::cout << "layer exists: " << i << " " << (typeValue.isUndefined() ? 1 : 0) << " "
                          << (typeValue.isString() ? 1 : 0) << std::endl;
                if (typeValue.isUndefined()) {
                    LogSkipped(n, "not a layer description; skipped");
                    continue;
                }
                const QString type = typeValue.toString();
                std::cout << "layer type name: " << type.toStdString() << std::endl;
                if (!typeValue.isString()) {
                    LogSkipped(n, "not a layer description; skipped");
                    continue;
                }
                if (!m_LayerRegistry->isRegistered(type)) {
                    LogSkipped(n, QString("unknown layer type \"%1\"; not loaded, kept for saving").arg(type));
                    unknown.append(element);
                    continue;
                }
                std::cout << "layer type is registered " << type.toStdString() << std::endl;
                // Flagging waits for the first element of a registered type, so a scene with none
                // leaves the present layers alone.
                if (!flagged) {
                    // Native layers (the model's output) stay: the running model still draws into them.
                    for (UILayer *layer : m_UILayerList) {
                        if (layer->IsUser() && !layer->IsNative()) {
                            layer->SetRemove();
                        }
                    }
                    flagged = true;
                }
                UILayer *layer = m_LayerRegistry->create(type);
                layer->RestoreLayer(&element);
                // Exists tells whether the restore worked. A failed layer has not been listed
                // anywhere yet, so it is deleted on the spot.
                if (layer->Exists()) {
                    restored.append(layer);
                } else {
                    delete layer;
                    AddMessage(QString("Scene layer %1 (\"%2\") could not be restored; skipped").arg(n).arg(type), 0);
                }
            }
            // The kept elements describe the scene the user layers came from.
            if (flagged) {
                m_UnknownSceneLayers = unknown;
            } else {
                // No layers were replaced, so elements kept from earlier loads still belong to the
                // scene.
                m_UnknownSceneLayers.append(unknown);
            }
        }
    }
    // File order is kept. Passing false holds back a signal per layer, as a single one follows the
    // loop. Flagged layers still in the list keep their IDs, so the new ones get others.
    for (UILayer *layer : restored) {
        AddUILayer(layer, false);
    }
    emit OnMapsChanged();
}
