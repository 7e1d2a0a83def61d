#pragma once

#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"
#include "spatial/geometry/ring.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace krztest {

using Pts = std::initializer_list<std::pair<double, double>>;

inline Ring *RingOf(Pts pts)
{
    Ring *r = new Ring();
    for (const auto &p : pts) {
        r->AddVertex(p.first, p.second);
    }
    return r;
}

// An axis-aligned rectangle, optionally with a rectangular hole.
inline KRZPolygon *RectanglePolygon(double x0, double y0, double x1, double y1)
{
    auto *p = new KRZPolygon();
    p->SetExtRing(RingOf({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}));
    return p;
}

inline KRZPolygon *HoledRectangle(double x0, double y0, double x1, double y1, double h0, double h1)
{
    KRZPolygon *p = RectanglePolygon(x0, y0, x1, y1);
    p->AddIntRing(RingOf({{h0, h0}, {h0, h1}, {h1, h1}, {h1, h0}, {h0, h0}}));
    return p;
}

// A layer with one feature per shape and a text column "name" holding names.
inline ShapeLayer *LayerOf(const QString &layer, int type, std::initializer_list<KRZShape *> shapes,
                           const QStringList &names)
{
    auto *l = new ShapeLayer();
    l->SetName(layer);
    l->SetType(type);
    for (KRZShape *s : shapes) {
        auto *f = new Feature();
        f->AddShape(s);
        l->AddFeature(f);
    }
    l->AddAttribute("name", ATTRIBUTE_STRING);
    for (int i = 0; i < names.size(); i++) {
        l->SetFeatureAttribute(i, "name", names.at(i));
    }
    return l;
}

// Two layers: points "p1" (1, 1) and "p2" (20, 30); polygons "holed"
// (0..10 with the hole 4..6) and "over" (5..15, overlapping it), in EPSG:4326
// unless another projection is given. Owned by the caller (Destroy, delete).
inline ShapeFile *PointsAndPolygonsFile(GeoProjection p = GeoProjection::GetFromEPSG(4326))
{
    auto *f = new ShapeFile();
    f->AddLayer(LayerOf("points", SHAPE_POINT, {new KRZPoint(1, 1), new KRZPoint(20, 30)}, {"p1", "p2"}));
    f->AddLayer(LayerOf("areas", SHAPE_POLYGON,
                        {HoledRectangle(0, 0, 10, 10, 4, 6), RectanglePolygon(5, 5, 15, 15)}, {"holed", "over"}));
    f->SetProjection(p);
    return f;
}

} // namespace krztest
