#pragma once

#include "math/numbertext.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <limits>
#include <type_traits>

// Store one value under one key of a JSON object and read it back.
// "From..." writes a value into the object, "To..." reads it out into a variable.
// Writers replace only their own key(s); readers never change the object.
namespace KRZSerialize
{

// A value whose saved form is one line of text.
class KRZStringable
{
public:
    virtual QString toString() const = 0;
    virtual void fromString(QString text) = 0;

protected:
    // Never deleted through this interface.
    ~KRZStringable() = default;
};

namespace detail
{
template <typename T>
using IfStringable = std::enable_if_t<std::is_base_of<KRZStringable, T>::value, int>;

inline QString ElementKey(const QString &key, int index)
{
    return key + QStringLiteral("_internalarray_") + QString::number(index);
}
} // namespace detail

// ---- writers ----

inline void FromBool(QJsonObject *obj, QString key, bool x)
{
    obj->insert(key, QJsonValue(x));
}

inline void FromInt(QJsonObject *obj, QString key, int x)
{
    obj->insert(key, QJsonValue(x));
}

inline void FromFloat(QJsonObject *obj, QString key, float x)
{
    obj->insert(key, QJsonValue(double(x)));
}

inline void FromString(QJsonObject *obj, QString key, QString x)
{
    obj->insert(key, QJsonValue(x));
}

// No count is stored: one string per element under key_internalarray_<i>.
inline void FromQListString(QJsonObject *obj, QString key, QList<QString> x)
{
    for (int i = 0; i < x.length(); i++) {
        obj->insert(detail::ElementKey(key, i), QJsonValue(x.at(i)));
    }
}

inline void FromQListFloat(QJsonObject *obj, QString key, QList<float> x)
{
    QList<QString> texts;
    texts.reserve(x.length());
    for (float v : x) {
        texts.append(QString::number(double(v), 'g', 6));
    }
    FromQListString(obj, key, texts);
}

template <typename T, detail::IfStringable<T> = 0>
inline void FromString(QJsonObject *obj, QString key, const T &x)
{
    obj->insert(key, QJsonValue(x.toString()));
}

// T has Save(QJsonObject*); it fills a nested object stored under key.
template <typename T>
inline void FromObject(QJsonObject *obj, QString key, T x)
{
    QJsonObject nested;
    x.Save(&nested);
    obj->insert(key, nested);
}

inline void From(QJsonObject *obj, QString key, int x) { FromInt(obj, key, x); }
inline void From(QJsonObject *obj, QString key, float x) { FromFloat(obj, key, x); }
inline void From(QJsonObject *obj, QString key, bool x) { FromBool(obj, key, x); }
inline void From(QJsonObject *obj, QString key, QString x) { FromString(obj, key, x); }
inline void From(QJsonObject *obj, QString key, QList<float> x) { FromQListFloat(obj, key, x); }

template <typename T, detail::IfStringable<T> = 0>
inline void From(QJsonObject *obj, QString key, const T &x)
{
    FromString(obj, key, x);
}

// ---- readers ----

inline void ToBool(const QJsonObject *obj, QString key, bool &x, bool def)
{
    const QJsonValue v = obj->value(key);
    x = v.isBool() ? v.toBool() : def;
}

// Qt's conversion: a number that is not a whole number within the int range
// gives the default, as does any value that is not a number.
inline void ToInt(const QJsonObject *obj, QString key, int &x, int def)
{
    x = obj->value(key).toInt(def);
}

inline void ToFloat(const QJsonObject *obj, QString key, float &x, float def)
{
    const QJsonValue v = obj->value(key);
    x = v.isDouble() ? KRZNumberText::ToFloat(v.toDouble()) : def;
}

inline void ToString(const QJsonObject *obj, QString key, QString &x, QString def)
{
    const QJsonValue v = obj->value(key);
    x = v.isString() ? v.toString() : def;
}

// Reads element keys from index 0 up to the first missing one.
inline void ToQListString(const QJsonObject *obj, QString key, QList<QString> &l)
{
    l.clear();
    for (int i = 0;; i++) {
        const QString elementKey = detail::ElementKey(key, i);
        if (!obj->contains(elementKey)) {
            break;
        }
        QString text;
        ToString(obj, elementKey, text, QString());
        l.append(text);
    }
}

inline void ToQListFloat(const QJsonObject *obj, QString key, QList<float> &l)
{
    QList<QString> texts;
    ToQListString(obj, key, texts);
    l.clear();
    for (const QString &t : texts) {
        // toDouble is locale-independent and gives 0 for text that is no number.
        l.append(KRZNumberText::ToFloat(t.toDouble()));
    }
}

// Absent key: x unchanged. A value that is not a string reads as empty text.
template <typename T, detail::IfStringable<T> = 0>
inline void ToString(const QJsonObject *obj, QString key, T &x)
{
    if (!obj->contains(key)) {
        return;
    }
    const QJsonValue v = obj->value(key);
    x.fromString(v.isString() ? v.toString() : QString());
}

// T has Restore(QJsonObject*); x is left unchanged unless key holds an object.
template <typename T>
inline void ToObject(const QJsonObject *obj, QString key, T &x)
{
    const QJsonValue v = obj->value(key);
    if (!v.isObject()) {
        return;
    }
    QJsonObject nested = v.toObject();
    x.Restore(&nested);
}

inline void To(const QJsonObject *obj, QString key, int &x) { ToInt(obj, key, x, 0); }
inline void To(const QJsonObject *obj, QString key, float &x) { ToFloat(obj, key, x, 0.0f); }
inline void To(const QJsonObject *obj, QString key, bool &x) { ToBool(obj, key, x, false); }
inline void To(const QJsonObject *obj, QString key, QString &x) { ToString(obj, key, x, QString()); }
inline void To(const QJsonObject *obj, QString key, QList<float> &x) { ToQListFloat(obj, key, x); }

template <typename T, detail::IfStringable<T> = 0>
inline void To(const QJsonObject *obj, QString key, T &x)
{
    ToString(obj, key, x);
}

} // namespace KRZSerialize
