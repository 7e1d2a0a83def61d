#pragma once

#include <angelscript.h>

#include <QMutex>
#include <QString>

#include <map>

// The script type "string" over QString. Its own namespace: the add-on
// library exports a string type with the same names, which is never used here.
namespace krzstring {

// Turns the literals of compiled scripts into shared constants: one value per
// distinct text, counted. Compilations and module releases run on several
// threads, so the cache is guarded.
class CStdStringFactory : public asIStringFactory
{
public:
    // length bytes of UTF-8 at data; the same pointer for the same text.
    const void *GetStringConstant(const char *data, asUINT length) override;
    // -1 for null or for a text without entry.
    int ReleaseStringConstant(const void *str) override;
    // The UTF-8 form's byte length and, when data is given, its bytes.
    int GetRawStringData(const void *str, char *data, asUINT *length) const override;
    ~CStdStringFactory() override = default;

    bool IsEmpty() const;

private:
    mutable QMutex m_CacheMutex;
    std::map<QString, int> stringCache;
};

// The one factory of the process, made at the first call.
CStdStringFactory *GetStdStringFactorySingleton();

// Declares the type, its behaviours, methods and the number functions.
void RegisterStdString_Native(asIScriptEngine *engine);
void RegisterQStdString(asIScriptEngine *engine);

// Number formatting and parsing (printf and strtod rules, always with a "."
// decimal point and no change to the process's locale).
QString formatInt(asINT64 value, const QString &options, asUINT width);
QString formatUInt(asQWORD value, const QString &options, asUINT width);
QString formatFloat(double value, const QString &options, asUINT width, asUINT precision);
asINT64 parseInt(const QString &val, asUINT base, asUINT *byteCount);
asQWORD parseUInt(const QString &val, asUINT base, asUINT *byteCount);
double parseFloat(const QString &val, asUINT *byteCount);

// The text of a number that is assigned or joined to a string.
QString NumberText(double value);
QString NumberText(asINT64 value);
QString NumberText(asQWORD value);
QString NumberText(bool value);

} // namespace krzstring
