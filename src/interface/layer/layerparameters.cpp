/*
 * Binds named parameters to a layer's own members and applies text changes to them later.
 * Registration stores each member's address under a type code, along with its default and current
 * text. SetParameter only queues a name and a text; UpdateParameters takes the queue and writes
 * the members through internal_updateparam, where the type code picks the parser and the pointer
 * cast. ParameterMutex covers all of this state, and the general callbacks are copied under it and
 * called once it is released.
 */
#include "interface/layer/layerparameters.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace
{

// Six significant digits are kept, so 1234567.0 reads "1.23457e+06". Only the text is rounded by
// this, not the bound member.
QString NumberText(double v) { return QString::number(v, 'g', 6); }
// Digits rather than words, because internal_updateparam reads a switch's default text back with
// toInt.
QString SwitchText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

void LayerParameters::Register(const QString &name, int type, void *memory, const QString &defaultText,
                               const QString &valueText, const Limits *limits)
{
    // Copied under the lock and called after it: the mutex is not recursive, so a listener that
    // calls GetParameterNames from inside the lock would deadlock.
    AlteredCallback altered;
    {
        QMutexLocker lock(&ParameterMutex);
        ParameterNames.append(name);
        ParameterDefaultValues[name] = defaultText;
        ParameterValue[name] = valueText;
        ParameterMemory[name] = memory;
        ParameterTypes[name] = type;
        // Only the int and double overloads pass limits; other types get no entry in these four
        // maps.
        if (limits != nullptr) {
            ParameterMaxVal[name] = limits->max;
            ParameterMinVal[name] = limits->min;
            ParameterHasLimit[name] = limits->range;
            ParameterHasSlider[name] = limits->slider;
        }
        altered = ParametersChangedCallback;
    }
    if (altered) {
        altered();
    }
}

void LayerParameters::AddParameter(QString name, bool &value, bool defeault)
{
    // The address loses its type here, so the type code must match the member:
    // internal_updateparam casts the pointer back by that code alone.
    Register(name, KRZ_LAYERPARAMETER_TYPE_BOOL, &value, SwitchText(defeault), SwitchText(value));
}

void LayerParameters::AddParameter(QString name, int &value, int defeault, bool range, int min, int max,
                                   bool slider)
{
    const Limits limits{double(min), double(max), range, slider};
    Register(name, KRZ_LAYERPARAMETER_TYPE_COUNT, &value, QString::number(defeault), QString::number(value),
             &limits);
}

void LayerParameters::AddParameter(QString name, double &value, double defeault, bool range, double min,
                                   double max, bool slider)
{
    const Limits limits{min, max, range, slider};
    Register(name, KRZ_LAYERPARAMETER_TYPE_NUMBER, &value, NumberText(defeault), NumberText(value), &limits);
}

void LayerParameters::AddParameter(QString name, ColorF &value, ColorF defeault)
{
    Register(name, KRZ_LAYERPARAMETER_TYPE_COLOR, &value, defeault.toString(), value.toString());
}

void LayerParameters::AddParameter(QString name, KRZVector3 &value, KRZVector3 defeault)
{
    Register(name, KRZ_LAYERPARAMETER_TYPE_VEC3, &value, defeault.toString(), value.toString());
}

// An image or a 3D object has no text of its own: its value is the path it came from.
void LayerParameters::AddParameter(QString name, QImage &value, QString defeault)
{
    // Registering loads nothing; the default path simply stands as the current text until a queued
    // path is applied.
    Register(name, KRZ_LAYERPARAMETER_TYPE_TEXTURE, &value, defeault, defeault);
}

void LayerParameters::AddParameter(QString name, OpenGLCLObject &value, QString defeault)
{
    Register(name, KRZ_LAYERPARAMETER_TYPE_3DOBJECT, &value, defeault, defeault);
}

void LayerParameters::AddParameter(QString name, QString &value, QString defeault)
{
    Register(name, KRZ_LAYERPARAMETER_TYPE_STRING, &value, defeault, value);
}

void LayerParameters::SetParameterCallBack(QString name, ValueCallback f)
{
    QMutexLocker lock(&ParameterMutex);
    // Replaces an earlier callback for the name. The name need not be registered yet, as the
    // lookup happens when a change is applied.
    ParameterCallback[name] = std::move(f);
}

bool LayerParameters::SetParameter(QString name, QString value)
{
    QMutexLocker lock(&ParameterMutex);
    if (!ParameterNames.contains(name)) {
        return false;
    }
    // The two lists are paired by index, so both must grow under the same lock. Requests for one
    // name are not merged: "3" and then "5" are applied in that order and leave 5.
    m_ParameterSetRequestNames.append(name);
    m_ParameterSetRequestValues.append(value);
    return true;
}

QList<QString> LayerParameters::GetParameterNames()
{
    QMutexLocker lock(&ParameterMutex);
    return ParameterNames;
}

QList<int> LayerParameters::GetParameterTypes()
{
    QMutexLocker lock(&ParameterMutex);
    QList<int> types;
    // Walks ParameterNames rather than the map, whose order is by key, so that index i means the
    // same parameter in the names, types and values lists.
    for (const QString &name : ParameterNames) {
        types.append(ParameterTypes.value(name, 0));
    }
    return types;
}

QList<QString> LayerParameters::GetParameterValues()
{
    QMutexLocker lock(&ParameterMutex);
    QList<QString> values;
    for (const QString &name : ParameterNames) {
        values.append(ParameterValue.value(name));
    }
    return values;
}

int LayerParameters::GetParameterCount()
{
    QMutexLocker lock(&ParameterMutex);
    return ParameterNames.size();
}

void LayerParameters::UpdateParameters()
{
    QList<QString> appliedNames;
    QList<void *> appliedMemory;
    ValueCallback changed;
    {
        QMutexLocker lock(&ParameterMutex);
        // The queue is copied and emptied before it is applied, so a request is handled once, even
        // one that is skipped below.
        const QList<QString> names = m_ParameterSetRequestNames;
        const QList<QString> values = m_ParameterSetRequestValues;
        m_ParameterSetRequestNames.clear();
        m_ParameterSetRequestValues.clear();
        for (int i = 0; i < names.size(); i++) {
            void *memory = ParameterMemory.value(names.at(i), nullptr);
            if (memory == nullptr) {
                continue;
            }
            internal_updateparam(names.at(i), values.at(i));
            appliedNames.append(names.at(i));
            appliedMemory.append(memory);
        }
        // A copy: the panel may swap the callbacks while the copy runs.
        changed = ParameterValueChangeCallback;
    }
    // Calling an empty std::function throws. The members are already written by this point, so
    // only the notification is dropped.
    if (!changed) {
        return;
    }
    // Runs after the whole queue is applied: with "3" and "5" queued for one name, the callback
    // comes twice and finds 5 in the member both times.
    for (int i = 0; i < appliedNames.size(); i++) {
        changed(appliedNames.at(i), appliedMemory.at(i));
    }
}

void LayerParameters::internal_updateparam(QString in_name, QString in_value)
{
    if (!ParameterTypes.contains(in_name) || ParameterMemory.value(in_name, nullptr) == nullptr ||
        !ParameterDefaultValues.contains(in_name)) {
        return;
    }
    const int type = ParameterTypes.value(in_name);
    const QString defaultText = ParameterDefaultValues.value(in_name);
    void *memory = ParameterMemory.value(in_name);
    // A name without a callback yields an empty function, which announce tests for.
    const ValueCallback callback = ParameterCallback.value(in_name);
    // The callback sees the old value in the member and the new one as text.
    auto announce = [&](const QString &applied) {
        if (callback) {
            callback(applied, memory);
        }
    };

    // Colours and vectors read their own text form (from zero), with no
    // fallback to the default.
    auto applyTextForm = [&](auto parsed) {
        // The type of the object passed in selects both the parser and the cast, so each case must
        // pass the type its code was registered with.
        parsed.fromString(in_value);
        announce(in_value);
        *static_cast<decltype(parsed) *>(memory) = parsed;
        ParameterValue[in_name] = parsed.toString();
    };

    switch (type) {
    case KRZ_LAYERPARAMETER_TYPE_BOOL:
    case KRZ_LAYERPARAMETER_TYPE_COUNT: {
        bool ok = false;
        QString applied = in_value;
        // Whole decimal numbers only: "2.5" or "true" fails and the default is used. A switch
        // given "7" announces "7", becomes true and stores "1".
        int v = in_value.toInt(&ok, 10);
        if (!ok) {
            applied = defaultText;
            v = defaultText.toInt(nullptr, 10);
        }
        announce(applied);
        if (type == KRZ_LAYERPARAMETER_TYPE_BOOL) {
            *static_cast<bool *>(memory) = v != 0;
            ParameterValue[in_name] = SwitchText(v != 0);
        } else {
            *static_cast<int *>(memory) = v;
            ParameterValue[in_name] = QString::number(v);
        }
        break;
    }
    case KRZ_LAYERPARAMETER_TYPE_NUMBER: {
        bool ok = false;
        QString applied = in_value;
        double v = in_value.toDouble(&ok);
        if (!ok) {
            applied = defaultText;
            v = defaultText.toDouble();
        }
        announce(applied);
        *static_cast<double *>(memory) = v;
        // The member keeps the full value while the text is rounded: "0.12345678" is stored as
        // "0.123457".
        ParameterValue[in_name] = NumberText(v);
        break;
    }
    case KRZ_LAYERPARAMETER_TYPE_COLOR:
        applyTextForm(ColorF());
        break;
    case KRZ_LAYERPARAMETER_TYPE_VEC3:
        applyTextForm(KRZVector3());
        break;
    case KRZ_LAYERPARAMETER_TYPE_TEXTURE: {
        // A missing file or a directory falls back to the default path, and the callback receives
        // the path chosen here rather than the one requested.
        const QString path = QFileInfo(in_value).isFile() ? in_value : defaultText;
        announce(path);
        static_cast<QImage *>(memory)->load(path);
        ParameterValue[in_name] = path;
        break;
    }
    case KRZ_LAYERPARAMETER_TYPE_STRING:
        // Any text is valid here, the empty one included, so there is no fallback to the default.
        announce(in_value);
        *static_cast<QString *>(memory) = in_value;
        ParameterValue[in_name] = in_value;
        break;
    case KRZ_LAYERPARAMETER_TYPE_3DOBJECT:
        // No object loader exists: the path is recorded and announced, the
        // bound object is left as it is.
        announce(in_value);
        ParameterValue[in_name] = in_value;
        break;
    default:
        break;
    }
}

void LayerParameters::SetGeneralCallBacks(AlteredCallback f_altered, ValueCallback f_value)
{
    // One lock covers both assignments, so no reader under the mutex sees a new callback paired
    // with an old one.
    QMutexLocker lock(&ParameterMutex);
    ParametersChangedCallback = std::move(f_altered);
    ParameterValueChangeCallback = std::move(f_value);
}

void LayerParameters::RemoveGeneralCallBacks()
{
    QMutexLocker lock(&ParameterMutex);
    // Functions that do nothing, rather than empty ones. A copy already taken by Register or
    // UpdateParameters may still run after this returns.
    ParametersChangedCallback = [] {};
    ParameterValueChangeCallback = [](QString, void *) {};
}
