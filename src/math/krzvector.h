/*
 * Supplies small float vectors that are passed around by value. The arithmetic operators return
 * new vectors and leave their operands alone; in KRZVector3 the setters, Substract and fromString
 * change the object itself. The two normalizing methods return a result too, so calling one
 * without using what it returns has no effect.
 */
#pragma once

#include <QString>

#include <cmath>

class KRZVector2
{
public:
    float x = 0.0f;
    float y = 0.0f;

    KRZVector2() = default;
    KRZVector2(float x_, float y_) : x(x_), y(y_) {}

    float X() const { return x; }
    float Y() const { return y; }

    float dot(KRZVector2 v) const { return x * v.x + y * v.y; }
    float length() const { return std::sqrt(x * x + y * y); }

    KRZVector2 operator+(const KRZVector2 &v) const { return KRZVector2(x + v.x, y + v.y); }
    KRZVector2 operator-(const KRZVector2 &v) const { return KRZVector2(x - v.x, y - v.y); }
    KRZVector2 operator*(const float &s) const { return KRZVector2(x * s, y * s); }
    // The divisor is not checked; a caller must rule out zero.
    KRZVector2 operator/(const float &s) const { return KRZVector2(x / s, y / s); }
};

class KRZVector3
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    KRZVector3() = default;
    KRZVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float X() const { return x; }
    float Y() const { return y; }
    float Z() const { return z; }
    void setX(float v) { x = v; }
    void setY(float v) { y = v; }
    void setZ(float v) { z = v; }

    void Substract(KRZVector3 v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }

    float length() const { return std::sqrt(x * x + y * y + z * z); }

    // A zero vector stays zero: camera turns and look-ats may meet one.
    KRZVector3 Normalize() const
    {
        const float sq = x * x + y * y + z * z;
        // Written as a negation so that NaN components also give the zero vector. Squares
        // underflow as well: a length of 1e-23 squares to 0 in float and counts as zero.
        if (!(sq > 0.0f)) {
            return KRZVector3();
        }
        const float len = std::sqrt(sq);
        return KRZVector3(x / len, y / len, z / len);
    }

    // Radians; 0 when either vector has zero length.
    float Angle(KRZVector3 v) const;

    static KRZVector3 CrossProduct(KRZVector3 a, KRZVector3 b)
    {
        // The order of the arguments sets the sign: x cross y gives (0, 0, 1), y cross x gives (0,
        // 0, -1).
        return KRZVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    KRZVector3 operator+(const KRZVector3 &v) const { return KRZVector3(x + v.x, y + v.y, z + v.z); }
    KRZVector3 operator-(const KRZVector3 &v) const { return KRZVector3(x - v.x, y - v.y, z - v.z); }
    KRZVector3 operator*(const float &s) const { return KRZVector3(x * s, y * s, z * s); }
    KRZVector3 operator/(const float &s) const { return KRZVector3(x / s, y / s, z / s); }

    // Text form x;y;z.
    QString toString() const;
    void fromString(QString text);
};

class KRZVector4
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    KRZVector4() = default;
    KRZVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    KRZVector4 normalized() const
    {
        // w counts towards the length, so (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6, 0.8).
        const float len = std::sqrt(x * x + y * y + z * z + w * w);
        if (!(len > 0.0f)) {
            // Returns the vector as it is, so NaN components pass through here, unlike in
            // KRZVector3::Normalize.
            return *this;
        }
        return KRZVector4(x / len, y / len, z / len, w / len);
    }

    // Drops w without dividing by it; after a perspective transform the caller has to do that
    // division.
    KRZVector3 xyz() const { return KRZVector3(x, y, z); }
};
