#pragma once

#include "spatial/geo/geoprojection.h"
#include "spatial/geometry/boundingbox.h"

#include <QList>
#include <QString>

class QJsonObject;

// One zoom level of a tile server: its tile grid and the edges it counts from.
struct TileServerZoomLevel
{
    int zoomlevel = 0;
    int pixwidth = 0;
    int pixheight = 0;
    int matrixwidth = 0;
    int matrixheight = 0;
    // Derived from the extent and the matrix size.
    double tilesizex = 0.0;
    double tilesizey = 0.0;
    // Columns count from extenttlx, and rows from extenttly when tiles are chosen.
    double extenttlx = 0.0;
    double extenttly = 0.0;
    double extentbrx = 0.0;
    // Tile y has its edge at extentbry - y * tilesizey.
    double extentbry = 0.0;
};

// The description of one web tile server. Levels are addressed by their index
// in m_Data, which is the tile's z and the text put in for "{z}".
class TileServerInfo
{
public:
    QString m_Name;
    // A template with "{x}", "{y}" and "{z}".
    QString m_Url;
    GeoProjection m_Projection;
    // Coarsest first.
    QList<TileServerZoomLevel> m_Data;
    BoundingBox m_Box = BoundingBox(0.0, 0.0, 0.0, 0.0);
    int m_BackupLevel = 0;
    bool m_IsTiff = false;
    // The drawing range of GeoTIFF tiles; 0 .. 0 unless set.
    float m_max = 0.0f;
    float m_min = 0.0f;
    int m_cache_size = 200;

    void SetName(QString name) { m_Name = name; }
    void SetUrl(QString url) { m_Url = url; }
    void SetProjection(GeoProjection p) { m_Projection = p; }
    void SetIsTiff(bool x) { m_IsTiff = x; }
    void SetCacheSize(int x) { m_cache_size = x; }
    void SetMinMax(float min, float max)
    {
        m_min = min;
        m_max = max;
    }
    void SetBoundingBox(BoundingBox b) { m_Box = b; }
    void SetOutOfBoundBackupLevel(int l) { m_BackupLevel = l; }

    void AddZoomLevel(int zoom, int pixwidth, int pixheight, int matrixw, int matrixh, double top, double left,
                      double bottom, double right);
    // One level per line of nine ";"-separated fields; other lines are skipped.
    void AddZoomLevels(QList<QString> levels);
    QList<QString> GetZoomLevels() const;

    void Save(QJsonObject *obj) const;
    // Appends the levels and overwrites every other member.
    void Load(QJsonObject *obj);
};

// 2: the elevation server (GeoTIFF); any other value: the imagery server. The
// server address comes from the general settings (TileServerElevation,
// TileServerImagery); without it the URL stays empty, after a message.
TileServerInfo GetDefaultTileServer(int x);
