#pragma once

#include <QList>
#include <QString>

// Kinds of table entries (so spelled: run files and the panel know it by this name).
enum ParamterType : unsigned int {
    KRZ_PARAMETER_LABEL = 0,
    KRZ_PARAMETER_DIR = 1,
    KRZ_PARAMETER_FILE = 2,
    KRZ_PARAMETER_MAP = 3,
    KRZ_PARAMETER_FLOAT = 4,
    KRZ_PARAMETER_INT = 5,
    KRZ_PARAMETER_BOOL = 6,
    KRZ_PARAMETER_MULTICHECK = 7,
};

// One entry of the parameter table. Every kind holds its value as text.
class KRZParameter
{
public:
    ParamterType m_Type = KRZ_PARAMETER_LABEL;
    QString m_Name;
    QList<QString> m_Labels;
    QString m_Description;
    QString m_ValueDefault;
    QString m_Value;
    double m_minrange = 0.0;
    double m_maxrange = 0.0;
    // The calibration multiplier; meaningful only with m_hasmult.
    double m_mult = 1.0;
    bool m_hasmult = false;
    // -1 closes a top-level group, 0 a top-level group, 1 a sub-group, 2 any non-label entry.
    int m_level = 0;
};

// The model's parameter table: every option a run can receive, in table order.
// No lock: the Qt thread fills and edits it (see the run-file readers for other threads).
class ParameterManager
{
public:
    ParameterManager() = default;

    // Empties the list and appends the built-in table.
    void InitParameters();
    void Destroy();

    void AddLabel(int level, QString name, QString Description);
    void AddParameter(int level, ParamterType type, QString name, QList<QString> Labels, QString Description,
                      double ValueDefault, double minrange, double maxrange, double mult, bool has_mult);
    void AddParameter(int level, ParamterType type, QString name, QList<QString> Labels, QString Description,
                      QString ValueDefault, double minrange, double maxrange, double mult, bool has_mult);

    // Values back to their defaults; multipliers stay.
    void SetAllDefault();

    // The value of the first non-label entry of that name (case-sensitive), else "".
    QString GetParameterValueString(QString name) const;

    // Index accessors: indices 1 to count - 1; others read as "", 0 or false and change nothing.
    QString GetParameterValueString(int index) const;
    double GetParameterValueDouble(int index) const;
    int GetParameterValueInt(int index) const;
    bool GetParameterValueBool(int index) const;
    double GetParameterMultValueDouble(int index) const;
    int SetParameterValue(int index, QString value);
    int SetParameterValue(int index, int value);
    int SetParameterValue(int index, double value);
    int SetParameterValue(int index, bool value);
    int SetParameterMultValue(int index, double mult);

    // Run files (UTF-8) and option lists. Save and load give 0, or 1 when the file cannot be opened.
    int SaveToRunFile(QString name) const;
    int LoadFromRunFile(QString path);
    QList<QString> GetParameterList() const;
    QList<QString> GetParameterListFromFile(QString Path) const;
    // With "|"-separated name=value overrides of entries the file produced.
    QList<QString> GetParameterListFromFile(QString Path, QString ExtraOptions) const;

    QList<KRZParameter> m_Parameters;

private:
    // One entry line of a run file, matched to the table.
    struct RunFileEntry
    {
        int index;
        QString value;
        double mult;
    };
    // False when the file cannot be opened.
    bool ReadRunFile(const QString &path, QList<RunFileEntry> *entries) const;
    // The first non-label entry of that name, else -1.
    int FindParameter(const QString &name) const;
    bool IsIndexValid(int index) const;
};
