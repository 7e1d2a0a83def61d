#pragma once

#include "spatial/geo/geoobject.h"
#include "spatial/geo/shapes/shapelayer.h"

#include <QList>
#include <QString>

#include <functional>

class MatrixTable;

// A georeferenced set of shape layers. The file owns its layers: Destroy()
// frees layers, features and shapes, the destructor does not; dispose of a
// data set with Destroy() and then delete. The extent is never computed here.
class ShapeFile : public GeoObject
{
public:
    QList<ShapeLayer *> m_Layers;

    // Script binding.
    QString AS_FileName;
    bool AS_writeonassign = false;
    std::function<void(ShapeFile *, QString)> AS_writefunc;
    std::function<ShapeFile *(QString)> AS_readfunc;
    bool AS_Created = false;
    int AS_refcount = 1;

    ShapeFile() = default;
    ShapeFile(const ShapeFile &) = delete;
    ShapeFile &operator=(const ShapeFile &) = delete;

    void AddLayer(ShapeLayer *l) { m_Layers.append(l); }
    ShapeLayer *GetLayer(int i) const { return m_Layers.at(i); }
    int GetLayerCount() const { return m_Layers.size(); }
    int GetShapeCount() const;

    // Ordered by layer, then by feature position.
    QList<Feature *> GetFeaturesAt(KRZVector2 pos, double tolerence) const;
    // A new two-column table (column name, value as text), one row per column
    // of the first layer that holds f; no rows when no layer holds it.
    MatrixTable *GetFeatureAttributes(Feature *f) const;
    // Nearest over the layers, reporting the winning layer, feature and shape
    // through the out-parameters that are given; (1e31, 1e31) and the
    // out-parameters untouched when the file holds no candidate.
    KRZVector2 GetClosestVertex(KRZVector2 pos, ShapeLayer **l_ret, Feature **f_ret, KRZShape **s_ret) const;
    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos, ShapeLayer **l_ret, Feature **f_ret, KRZShape **s_ret) const;

    // Appends deep copies of s's layers and takes its projection, extent,
    // AS_Created and AS_FileName; AS_writeonassign becomes false, the
    // callables and AS_refcount stay.
    void CopyFrom(const ShapeFile *s);
    // Frees every layer; projection, extent and script fields stay.
    void Destroy();

    // Set algebra of the first layers of this file and other (a new file,
    // owned by the caller): intersection, overlay, union without clipping,
    // difference and symmetric difference.
    ShapeFile *AS_And(ShapeFile *other);
    ShapeFile *AS_Or(ShapeFile *other);
    ShapeFile *AS_Add(ShapeFile *other);
    ShapeFile *AS_Sub(ShapeFile *other);
    ShapeFile *AS_Xor(ShapeFile *other);

private:
    ShapeFile *Algebra(ShapeFile *other, int op);
};
