/*
 * Converts the range to and from text; a text without exactly two parts sets both ends to 0.
 */
#include "math/krzinterval.h"

#include "math/numbertext.h"

QString KRZInterval::toString() const
{
    return KRZNumberText::Join({m_min, m_max});
}

void KRZInterval::fromString(QString text)
{
    double v[2];
    KRZNumberText::Split(text, 2, v);
    m_min = KRZNumberText::ToFloat(v[0]);
    m_max = KRZNumberText::ToFloat(v[1]);
}
