/*
 * Keeps two floats as a range, 0 to 0 until set, and makes it storable as text by overriding the
 * KRZStringable conversions.
 */
#pragma once

#include "io/serialization/krzserialize.h"

#include <QString>

// A float value range, saved as the text min;max.
class KRZInterval : public KRZSerialize::KRZStringable
{
public:
    float m_min = 0.0f;
    float m_max = 0.0f;

    KRZInterval() = default;
    KRZInterval(const KRZInterval &) = default;
    KRZInterval(KRZInterval &&) = default;
    KRZInterval &operator=(const KRZInterval &) = default;
    KRZInterval &operator=(KRZInterval &&) = default;
    virtual ~KRZInterval() = default;

    // The ends are stored as given, neither ordered nor checked, so callers must pass the lower
    // one first.
    void Set(float min, float max)
    {
        m_min = min;
        m_max = max;
    }
    void SetMin(float min) { m_min = min; }
    void SetMax(float max) { m_max = max; }
    float GetMin() const { return m_min; }
    float GetMax() const { return m_max; }

    QString toString() const override;
    void fromString(QString text) override;
};
