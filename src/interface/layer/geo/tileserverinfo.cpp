/*
 * Turns the description of a web tile server into JSON and back, and builds the built-in
 * descriptions. Both the loader and the built-in factory add levels through AddZoomLevel, which
 * derives the tile sizes, so these are not saved. A level's position in the list is the z of its
 * tiles, so levels must arrive coarsest first and without gaps. GetZoomLevels and AddZoomLevels
 * share one field order, and a change to one needs the same change in the other.
 */
#include "interface/layer/geo/tileserverinfo.h"

#include "common/error/krzerror.h"
#include "interface/settings/generalsettingsmanager.h"
#include "io/serialization/krzserialize.h"

#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace
{

// Five integers followed by four doubles, the counts that the two loops of AddZoomLevels read.
constexpr int LevelFields = 9;
// The web-mercator world, as the built-in servers tile it.
constexpr double WorldEdge = 20037508.342789;
constexpr double BoxMax = 20037508.342789244;
constexpr double BoxMinY = -20037508.342789255;

// Seventeen significant digits: a description read back is the one written.
QString Exact(double v) { return QString::number(v, 'g', 17); }

struct BuiltIn
{
    const char *name;
    // Key of the server address in the general settings. The path is joined straight onto its
    // value and brings its own leading slash, so the address ends without one.
    const char *settingKey;
    const char *path;
    // A count, not the last level: 19 gives z 0 to 18.
    int levels;
    int pixels;
    bool tiff;
};

const BuiltIn Imagery{"Google Sattelite Layer", "TileServerImagery", "/vt/lyrs=s&x={x}&y={y}&z={z}", 19, 256, false};
const BuiltIn Elevation{"Google Elevation Layer", "TileServerElevation",
                        "/elevation-tiles-prod/geotiff/{z}/{x}/{y}.tif", 15, 512, true};

} // namespace

void TileServerInfo::AddZoomLevel(int zoom, int pixwidth, int pixheight, int matrixw, int matrixh, double top,
                                  double left, double bottom, double right)
{
    TileServerZoomLevel l;
    l.zoomlevel = zoom;
    l.pixwidth = pixwidth;
    l.pixheight = pixheight;
    l.matrixwidth = matrixw;
    l.matrixheight = matrixh;
    l.extenttly = top;
    l.extenttlx = left;
    l.extentbry = bottom;
    l.extentbrx = right;
    // The absolute value lets an extent run either way, as the built-in servers pass a top below
    // their bottom. An extent from -20037508.34 to 20037508.34 over 2 columns gives tiles
    // 20037508.34 wide.
    l.tilesizex = std::fabs(right - left) / matrixw;
    l.tilesizey = std::fabs(bottom - top) / matrixh;
    m_Data.append(l);
}

void TileServerInfo::AddZoomLevels(QList<QString> levels)
{
    for (const QString &line : levels) {
        const QStringList f = line.split(';');
        if (f.size() != LevelFields) {
            // A skipped line moves the later levels down one index, and so changes their z.
            continue;
        }
        // Each conversion overwrites ok, so both loops stop at the first failure; otherwise a
        // later good field would hide a bad one. The entries left unset are not read, because the
        // line is then skipped.
        bool ok = true;
        int n[5];
        double d[4];
        for (int i = 0; i < 5 && ok; i++) {
            n[i] = f.at(i).trimmed().toInt(&ok);
        }
        for (int i = 0; i < 4 && ok; i++) {
            d[i] = f.at(5 + i).trimmed().toDouble(&ok);
        }
        if (!ok) {
            continue;
        }
        // Fields: zoom, pixels x/y, matrix x/y, brx, bry, tlx, tly.
        AddZoomLevel(n[0], n[1], n[2], n[3], n[4], d[3], d[2], d[1], d[0]);
    }
}

QList<QString> TileServerInfo::GetZoomLevels() const
{
    QList<QString> lines;
    for (const TileServerZoomLevel &l : m_Data) {
        lines.append(QStringList{QString::number(l.zoomlevel), QString::number(l.pixwidth),
                                 QString::number(l.pixheight), QString::number(l.matrixwidth),
                                 QString::number(l.matrixheight), Exact(l.extentbrx), Exact(l.extentbry),
                                 Exact(l.extenttlx), Exact(l.extenttly)}
                         .join(';'));
    }
    return lines;
}

void TileServerInfo::Save(QJsonObject *obj) const
{
    KRZSerialize::FromQListString(obj, "ZoomLevels", GetZoomLevels());
    KRZSerialize::FromString(obj, "URL", m_Url);
    KRZSerialize::FromString(obj, "Name", m_Name);
    KRZSerialize::FromInt(obj, "BackupLevel", m_BackupLevel);
    KRZSerialize::FromInt(obj, "CacheSize", m_cache_size);
    KRZSerialize::FromFloat(obj, "MaxVal", m_max);
    KRZSerialize::FromFloat(obj, "MinVal", m_min);
    KRZSerialize::FromBool(obj, "IsTiff", m_IsTiff);
    KRZSerialize::FromString(obj, "CRS", m_Projection.GetWKT());
    // The order is min x, max x, min y, max y, as Load hands them to the BoundingBox constructor.
    KRZSerialize::FromString(obj, "BoundingBox",
                             QStringList{Exact(m_Box.GetMinX()), Exact(m_Box.GetMaxX()), Exact(m_Box.GetMinY()),
                                         Exact(m_Box.GetMaxY())}
                                 .join(';'));
}

void TileServerInfo::Load(QJsonObject *obj)
{
    QList<QString> levels;
    KRZSerialize::ToQListString(obj, "ZoomLevels", levels);
    AddZoomLevels(levels);
    KRZSerialize::ToString(obj, "URL", m_Url, QString());
    KRZSerialize::ToString(obj, "Name", m_Name, QString());
    KRZSerialize::ToInt(obj, "BackupLevel", m_BackupLevel, 0);
    KRZSerialize::ToInt(obj, "CacheSize", m_cache_size, 0);
    KRZSerialize::ToFloat(obj, "MaxVal", m_max, 0.0f);
    KRZSerialize::ToFloat(obj, "MinVal", m_min, 0.0f);
    KRZSerialize::ToBool(obj, "IsTiff", m_IsTiff, false);
    QString crs;
    KRZSerialize::ToString(obj, "CRS", crs, QString());
    m_Projection = GeoProjection::FromString(crs);
    QString box;
    KRZSerialize::ToString(obj, "BoundingBox", box, QString());
    // Any count other than four parts gives the zero box. A part that is not a number reads as 0.
    const QStringList f = box.split(';');
    if (f.size() == 4) {
        m_Box = BoundingBox(f.at(0).toDouble(), f.at(1).toDouble(), f.at(2).toDouble(), f.at(3).toDouble());
    } else {
        m_Box = BoundingBox(0.0, 0.0, 0.0, 0.0);
    }
}

TileServerInfo GetDefaultTileServer(int x)
{
    const BuiltIn &b = x == 2 ? Elevation : Imagery;
    TileServerInfo info;
    info.SetName(b.name);
    // Stays false when there is no settings manager, so that case ends in the same message as a
    // missing setting.
    bool set = false;
    const QString address =
        GetSettingsManager() != nullptr ? GetSettingsManager()->GetSetting(b.settingKey, &set) : QString();
    if (!set || address.isEmpty()) {
        AddMessage(QString("No address set for tile server \"%1\": add %2=<scheme://host> to settings.ini")
                       .arg(b.name, b.settingKey),
                   0);
    } else {
        info.SetUrl(address + b.path);
    }
    info.SetProjection(GeoProjection::GetFromEPSG(3857));
    for (int z = 0; z < b.levels; z++) {
        // Each level doubles the columns and rows: z = 3 has 8 by 8 tiles. The top is passed as
        // the negative edge and the bottom as the positive one, so tile y = 0 has its edge at
        // +20037508.34, and at z = 1 tile y = 1 has its edge at 0.
        const int n = 1 << z;
        info.AddZoomLevel(z, b.pixels, b.pixels, n, n, -WorldEdge, -WorldEdge, WorldEdge, WorldEdge);
    }
    info.SetIsTiff(b.tiff);
    if (b.tiff) {
        info.SetMinMax(-8000.0f, 8000.0f);
    }
    info.SetCacheSize(400);
    info.SetOutOfBoundBackupLevel(2);
    info.SetBoundingBox(BoundingBox(-BoxMax, BoxMax, BoxMinY, BoxMax));
    return info;
}
