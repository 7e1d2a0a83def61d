/*
 * Computes the angle between two vectors and converts KRZVector3 to and from text, where a wrong
 * number of parts gives the zero vector.
 */
#include "math/krzvector.h"

#include "math/numbertext.h"

#include <algorithm>

float KRZVector3::Angle(KRZVector3 v) const
{
    const double d = double(x) * v.x + double(y) * v.y + double(z) * v.z;
    // Product of the squared lengths, in double so that even the largest floats do not overflow.
    const double p = (double(x) * x + double(y) * y + double(z) * z) *
                     (double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    // The negated test also catches NaN.
    if (!(p > 0.0)) {
        return 0.0f;
    }
    // Rounding can push the cosine of (anti)parallel vectors just past 1.
    const double c = std::max(-1.0, std::min(1.0, d / std::sqrt(p)));
    return float(std::acos(c));
}

QString KRZVector3::toString() const
{
    return KRZNumberText::Join({x, y, z});
}

void KRZVector3::fromString(QString text)
{
    double v[3];
    KRZNumberText::Split(text, 3, v);
    x = KRZNumberText::ToFloat(v[0]);
    y = KRZNumberText::ToFloat(v[1]);
    z = KRZNumberText::ToFloat(v[2]);
}
