/*
 * Looks up run options kept as name=value text and starts model runs that block the caller until
 * they end. The typed getters share FindOption, which scans the list under the state mutex. The
 * AS_ functions convert their arguments and end in the RequestStartAndWait that takes a list.
 */
#include "model/model.h"

#include "common/error/krzerror.h"
#include "io/iomanager.h"
#include "model/parameters/parametermanager.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <climits>
#include <cmath>

// The first entry with the name wins. On a miss the outputs stay untouched, so the getters fall
// back to an empty string or 0.
bool KRZModel::FindOption(const QString &name, QString *value, QString *entry)
{
    const QString key = name.trimmed();
    QMutexLocker lock(&m_ModelStateMutex);
    for (const QString &option : m_Options) {
        const QStringList fields = option.split('=');
        if (fields.size() >= 2 && fields.at(0) == key) {
            *value = fields.at(1);
            if (entry != nullptr) {
                *entry = option;
            }
            return true;
        }
    }
    return false;
}

QString KRZModel::GetOptionString(QString name)
{
    QString value;
    FindOption(name, &value, nullptr);
    return value;
}

double KRZModel::GetOptionDouble(QString name)
{
    QString value;
    // toDouble reads with a point whatever the locale and gives 0 for no number.
    return FindOption(name, &value, nullptr) ? value.trimmed().toDouble() : 0.0;
}

int KRZModel::GetOptionInt(QString name)
{
    QString value;
    QString entry;
    if (!FindOption(name, &value, &entry)) {
        return 0;
    }
    bool ok = false;
    // Cutting the fraction before the range check turns "3.9" into 3 and "-3.9" into -3, and lets
    // 2147483647.5 pass as INT_MAX.
    const double number = std::trunc(value.trimmed().toDouble(&ok));
    // "nan", "inf" and numbers beyond the int range read as numbers but have no int value.
    if (!ok || !std::isfinite(number) || number < double(INT_MIN) || number > double(INT_MAX)) {
        AddMessage("Could not read value for parameter " + name + " : " + entry, 0);
        return 0;
    }
    return int(number);
}

AS_MODELRESULT KRZModel::RequestStartAndWait(QList<QString> options)
{
    // Held from before the request until the wait, so the end of the requested run cannot pass unseen.
    QMutexLocker finishLock(&FinishMutex);
    RequestStart(options);
    // The wait releases the mutex while sleeping and holds it again on return, so FinishResult is
    // read under the lock.
    FinishCondition.wait(&FinishMutex);
    return FinishResult;
}

AS_MODELRESULT KRZModel::RequestStartAndWait(QString file, QString add_options)
{
    // A missing file returns a default result and starts no run.
    if (!QFileInfo::exists(file)) {
        AddMessage("Run file could not be found " + file, 0);
        return AS_MODELRESULT();
    }
    return RequestStartAndWait(m_ParameterManager->GetParameterListFromFile(file, add_options));
}

AS_MODELRESULT KRZModel::AS_StartModelFromRunFile(QString file, QString add_options)
{
    AddMessageS("Requesting model simulation with runfile : " + file, 2);
    return RequestStartAndWait(ASPath(file), add_options);
}

AS_MODELRESULT KRZModel::AS_StartModelFromRunFile(std::string file, std::string add_options)
{
    return AS_StartModelFromRunFile(QString::fromStdString(file), QString::fromStdString(add_options));
}

AS_MODELRESULT KRZModel::AS_StartModelFromRunFile(std::string file)
{
    return AS_StartModelFromRunFile(QString::fromStdString(file), QString());
}
