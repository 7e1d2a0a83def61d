#pragma once

#include <QDoubleSpinBox>
#include <QList>
#include <QSpinBox>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// One row of a generated parameter panel. The widgets belong to the panel.
struct ParameterWidget
{
    QString m_ParameterName;
    int m_ParameterIndex = 0;
    QLineEdit *m_LineEdit = nullptr;
    QSpinBox *m_SpinBox = nullptr;
    QDoubleSpinBox *m_DSpinBox = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QList<QRadioButton *> m_RadioButtons;
    QPushButton *m_BrowseButton = nullptr;
};

// A real spin box over the whole double range that shows and reads the general format with
// 6 significant digits, so that every value a run file holds reads back unchanged.
class GeneralDoubleSpinBox : public QDoubleSpinBox
{
public:
    explicit GeneralDoubleSpinBox(QWidget *parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;
};

// An integer spin box over the whole int range.
class FullRangeSpinBox : public QSpinBox
{
public:
    explicit FullRangeSpinBox(QWidget *parent = nullptr);
};
