#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTextStream>

#include "common/error/krzerror.h"

// Named text settings of the whole process, mirrored in one file
// ("[Trevalune Settings]" then name=value lines). No lock: GUI thread only.
class GeneralSettingsManager
{
public:
    void SetFile(QString file)
    {
        m_File = file;
        LoadFromFile();
    }

    void LoadFromFile()
    {
        m_Names.clear();
        m_Values.clear();

        QFile f(m_File);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            AddMessage("No settings file exists", 3);
            return;
        }
        while (!f.atEnd()) {
            QByteArray raw = f.readLine();
            const int nul = raw.indexOf('\0');
            if (nul >= 0) {
                raw.truncate(nul);
            }
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.contains('=') || line.startsWith('[')) {
                continue;
            }
            // Only the first "=" separates; blanks around it belong to name and value.
            const int eq = line.indexOf('=');
            m_Names.append(line.left(eq));
            m_Values.append(line.mid(eq + 1));
        }
    }

    void UpdateFile()
    {
        QFile f(m_File);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            AddMessage("Could not write settings file", 0);
            return;
        }
        // Always UTF-8 with line feeds: the file is read as UTF-8 whatever the locale.
        QTextStream out(&f);
        out.setCodec("UTF-8");
        out << "[Trevalune Settings]\n";
        for (int i = 0; i < m_Names.size(); ++i) {
            if (!m_Names.at(i).isEmpty() && !m_Values.at(i).isEmpty()) {
                out << m_Names.at(i) << "=" << m_Values.at(i) << "\n";
            }
        }
        out.flush();
        f.close();
    }

    // The value of the first entry named exactly `name`, else an empty text.
    // `ok`, when given, tells whether such an entry exists.
    QString GetSetting(QString name, bool *ok = nullptr) const
    {
        const int i = m_Names.indexOf(name);
        if (ok != nullptr) {
            *ok = i >= 0;
        }
        return i >= 0 ? m_Values.at(i) : QString();
    }

    void SetSetting(QString name, QString val)
    {
        const int i = m_Names.indexOf(name);
        if (i >= 0) {
            m_Values[i] = val;
        } else {
            m_Names.append(name);
            m_Values.append(val);
        }
        UpdateFile();
    }

private:
    QString m_File;
    QList<QString> m_Names;
    QList<QString> m_Values;
};

// The one store of the process; null before it is created and after it is destroyed.
extern GeneralSettingsManager *CGSManager;

inline GeneralSettingsManager *GetSettingsManager()
{
    return CGSManager;
}

inline void InitializeGeneralSettingsManager(QString appdir)
{
    CGSManager = new GeneralSettingsManager();
    CGSManager->SetFile(appdir);
}

inline void DestroyGeneralSettingsManager()
{
    if (CGSManager != nullptr) {
        delete CGSManager;
        CGSManager = nullptr;
    }
}
