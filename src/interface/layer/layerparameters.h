#pragma once

#include "interface/colors/colorf.h"
#include "math/krzvector.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

class OpenGLCLObject;

// The named, typed parameters of one layer, each bound to a member of the
// layer by address. The GUI reads them as text and queues changes as text
// (SetParameter); the layer applies the queue on the render thread
// (UpdateParameters), so the bound members are written only there.
//
// ParameterMutex (not recursive) guards everything below it, the general
// callbacks included. Per-parameter callbacks run under it and must not call
// back into the set; the general callbacks run after it is released.
class LayerParameters
{
public:
    static constexpr int KRZ_LAYERPARAMETER_TYPE_BOOL = 0;
    static constexpr int KRZ_LAYERPARAMETER_TYPE_COUNT = 1;
    static constexpr int KRZ_LAYERPARAMETER_TYPE_NUMBER = 2;
    static constexpr int KRZ_LAYERPARAMETER_TYPE_COLOR = 3;
    static constexpr int KRZ_LAYERPARAMETER_TYPE_VEC3 = 4;
    static constexpr int KRZ_LAYERPARAMETER_TYPE_TEXTURE = 5;
    static constexpr int KRZ_LAYERPARAMETER_TYPE_3DOBJECT = 6;
    static constexpr int KRZ_LAYERPARAMETER_TYPE_STRING = 7;

    using ValueCallback = std::function<void(QString, void *)>;
    using AlteredCallback = std::function<void()>;

    QList<QString> ParameterNames;
    QMap<QString, QString> ParameterDefaultValues;
    QMap<QString, QString> ParameterValue;
    // The bound members, owned by the layer.
    QMap<QString, void *> ParameterMemory;
    QMap<QString, void *> ParameterTempMemory;
    QMap<QString, int> ParameterTypes;
    QMap<QString, double> ParameterMaxVal;
    QMap<QString, double> ParameterMinVal;
    QMap<QString, bool> ParameterHasLimit;
    QMap<QString, bool> ParameterHasSlider;
    QMap<QString, ValueCallback> ParameterCallback;
    QList<QString> m_ParameterSetRequestNames;
    QList<QString> m_ParameterSetRequestValues;
    ValueCallback ParameterValueChangeCallback;
    AlteredCallback ParametersChangedCallback;
    QMutex ParameterMutex;

    LayerParameters() = default;
    LayerParameters(const LayerParameters &) = delete;
    LayerParameters &operator=(const LayerParameters &) = delete;

    void AddParameter(QString name, bool &value, bool defeault);
    void AddParameter(QString name, int &value, int defeault, bool range, int min, int max, bool slider);
    void AddParameter(QString name, double &value, double defeault, bool range, double min, double max,
                      bool slider);
    void AddParameter(QString name, ColorF &value, ColorF defeault);
    void AddParameter(QString name, KRZVector3 &value, KRZVector3 defeault);
    void AddParameter(QString name, QImage &value, QString defeault);
    void AddParameter(QString name, OpenGLCLObject &value, QString defeault);
    void AddParameter(QString name, QString &value, QString defeault);

    void SetParameterCallBack(QString name, ValueCallback f);

    // Queues a change (GUI thread); false when the name is not registered.
    bool SetParameter(QString name, QString value);

    // Copies in registration order, under the mutex.
    QList<QString> GetParameterNames();
    QList<int> GetParameterTypes();
    QList<QString> GetParameterValues();
    int GetParameterCount();

    // Applies the queued changes (render thread, once per frame).
    void UpdateParameters();
    // One change; called by UpdateParameters with the mutex held.
    void internal_updateparam(QString in_name, QString in_value);

    void SetGeneralCallBacks(AlteredCallback f_altered, ValueCallback f_value);
    void RemoveGeneralCallBacks();

private:
    struct Limits
    {
        double min = 0.0;
        double max = 0.0;
        bool range = false;
        bool slider = false;
    };
    // Registers one parameter (numbers with their limits) under the mutex,
    // then announces it through ParametersChangedCallback.
    void Register(const QString &name, int type, void *memory, const QString &defaultText,
                  const QString &valueText, const Limits *limits = nullptr);
};
