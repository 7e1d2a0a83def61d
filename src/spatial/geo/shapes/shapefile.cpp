#include "spatial/geo/shapes/shapefile.h"

#include "io/table/matrixtable.h"
#include "math/geometry/shapealgorithms.h"


#include <cmath>

int ShapeFile::GetShapeCount() const
{
    int n = 0;
    for (const ShapeLayer *l : m_Layers) {
        n += l->GetShapeCount();
    }
    return n;
}

QList<Feature *> ShapeFile::GetFeaturesAt(KRZVector2 pos, double tolerence) const
{
    QList<Feature *> found;
    for (const ShapeLayer *l : m_Layers) {
        found.append(l->GetFeaturesAt(pos, tolerence));
    }
    return found;
}

MatrixTable *ShapeFile::GetFeatureAttributes(Feature *f) const
{
    MatrixTable *t = new MatrixTable();
    for (const ShapeLayer *l : m_Layers) {
        const int i = l->HasFeature(f);
        if (i < 0) {
            continue;
        }
        const int n = l->GetNumberOfAttributes();
        t->SetSize(n, 2);
        for (int j = 0; j < n; j++) {
            const AttributeList *a = l->GetAttributeList(j);
            t->SetValue(j, 0, a->m_Name);
            t->SetValue(j, 1, a->GetValueAsString(i));
        }
        break;
    }
    return t;
}

namespace
{

// The nearest answer over the layers; answers at no finite distance drop out.
template <typename Query>
KRZVector2 NearestOverLayers(const QList<ShapeLayer *> &layers, KRZVector2 pos, ShapeLayer **l_ret,
                             Feature **f_ret, KRZShape **s_ret, Query query)
{
    KRZShapeMath::NearestAnswer nearest(pos);
    for (ShapeLayer *l : layers) {
        Feature *f = nullptr;
        KRZShape *s = nullptr;
        const KRZVector2 r = query(l, &f, &s);
        if (std::isfinite(KRZShapeMath::Distance(r, pos)) && nearest.Offer(r)) {
            if (l_ret != nullptr) {
                *l_ret = l;
            }
            if (f_ret != nullptr) {
                *f_ret = f;
            }
            if (s_ret != nullptr) {
                *s_ret = s;
            }
        }
    }
    return nearest.Best();
}

} // namespace

KRZVector2 ShapeFile::GetClosestVertex(KRZVector2 pos, ShapeLayer **l_ret, Feature **f_ret, KRZShape **s_ret) const
{
    return NearestOverLayers(m_Layers, pos, l_ret, f_ret, s_ret, [pos](ShapeLayer *l, Feature **f, KRZShape **s) {
        return l->GetClosestVertex(pos, f, s);
    });
}

KRZVector2 ShapeFile::GetClosestEdgeLocation(KRZVector2 pos, ShapeLayer **l_ret, Feature **f_ret,
                                             KRZShape **s_ret) const
{
    return NearestOverLayers(m_Layers, pos, l_ret, f_ret, s_ret, [pos](ShapeLayer *l, Feature **f, KRZShape **s) {
        return l->GetClosestEdgeLocation(pos, f, s);
    });
}

void ShapeFile::CopyFrom(const ShapeFile *s)
{
    AS_Created = s->AS_Created;
    AS_FileName = s->AS_FileName;
    AS_writeonassign = false;
    // A snapshot, so that copying a file into itself ends.
    const QList<ShapeLayer *> layers = s->m_Layers;
    for (const ShapeLayer *l : layers) {
        m_Layers.append(l->Copy());
    }
    GeoObject::operator=(*s);
}

void ShapeFile::Destroy()
{
    for (ShapeLayer *l : m_Layers) {
        l->Destroy();
        delete l;
    }
    m_Layers.clear();
}

ShapeFile *ShapeFile::Algebra(ShapeFile *other, int op)
{
    ShapeLayer *first = m_Layers.isEmpty() ? nullptr : m_Layers.front();
    ShapeLayer *second = other == nullptr || other->m_Layers.isEmpty() ? nullptr : other->m_Layers.front();
    return ShapeLayerAlgebra(first, second, op);
}

ShapeFile *ShapeFile::AS_And(ShapeFile *other)
{
    return Algebra(other, SHAPEALGEBRA_AND);
}

ShapeFile *ShapeFile::AS_Or(ShapeFile *other)
{
    return Algebra(other, SHAPEALGEBRA_OR);
}

ShapeFile *ShapeFile::AS_Add(ShapeFile *other)
{
    return Algebra(other, SHAPEALGEBRA_ADD);
}

ShapeFile *ShapeFile::AS_Sub(ShapeFile *other)
{
    return Algebra(other, SHAPEALGEBRA_SUB);
}

ShapeFile *ShapeFile::AS_Xor(ShapeFile *other)
{
    return Algebra(other, SHAPEALGEBRA_XOR);
}
