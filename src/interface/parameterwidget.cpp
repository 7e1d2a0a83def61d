#include "interface/parameterwidget.h"

#include <limits>


GeneralDoubleSpinBox::GeneralDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // The spin box rounds every value to its decimals; the most a double can carry keeps it whole.
    setDecimals(std::numeric_limits<double>::max_exponent10 + std::numeric_limits<double>::digits10);
    setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
}

QString GeneralDoubleSpinBox::textFromValue(double value) const
{
    return QString::number(value, 'g', 6);
}

double GeneralDoubleSpinBox::valueFromText(const QString &text) const
{
    return text.trimmed().toDouble();
}

QValidator::State GeneralDoubleSpinBox::validate(QString &text, int &) const
{
    const QString t = text.trimmed();
    bool ok = false;
    t.toDouble(&ok);
    if (ok) {
        return QValidator::Acceptable;
    }
    // A number being typed: sign, digits, point, exponent.
    for (const QChar c : t) {
        if (!c.isDigit() && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') {
            return QValidator::Invalid;
        }
    }
    return QValidator::Intermediate;
}

FullRangeSpinBox::FullRangeSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}
