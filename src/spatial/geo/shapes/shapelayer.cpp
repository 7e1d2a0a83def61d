#include "spatial/geo/shapes/shapelayer.h"

#include "common/error/krzerror.h"
#include "io/table/matrixtable.h"
#include "spatial/geo/shapes/glgeometrylist.h"


#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <iostream>
#include <limits>

namespace
{

// Truncation toward zero; NaN gives 0 and values beyond the range the
// nearest limit, where a plain cast would be undefined.
template <typename Int> Int TruncateToInt(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v <= double(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    if (v >= double(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return Int(v);
}

bool TextToBool(const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}

} // namespace

QString AttributeList::GetValueAsString(int i) const
{
    if (i < 0 || i >= GetValueCount()) {
        return QString();
    }
    switch (m_type) {
    case ATTRIBUTE_INT32:
        return QString::number(m_ListInt32.at(i));
    case ATTRIBUTE_INT64:
        return QString::number(m_ListInt64.at(i));
    case ATTRIBUTE_FLOAT64:
        return QString::number(m_ListFloat64.at(i), 'g', 6);
    case ATTRIBUTE_BOOL:
        return m_ListBool.at(i) ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return m_ListString.at(i);
    }
}

int AttributeList::GetValueCount() const
{
    switch (m_type) {
    case ATTRIBUTE_INT32:
        return m_ListInt32.size();
    case ATTRIBUTE_INT64:
        return m_ListInt64.size();
    case ATTRIBUTE_FLOAT64:
        return m_ListFloat64.size();
    case ATTRIBUTE_BOOL:
        return m_ListBool.size();
    default:
        return m_ListString.size();
    }
}

void AttributeList::AppendDefault()
{
    switch (m_type) {
    case ATTRIBUTE_INT32:
        m_ListInt32.append(0);
        break;
    case ATTRIBUTE_INT64:
        m_ListInt64.append(0);
        break;
    case ATTRIBUTE_FLOAT64:
        m_ListFloat64.append(0.0);
        break;
    case ATTRIBUTE_BOOL:
        m_ListBool.append(false);
        break;
    default:
        m_ListString.append(QStringLiteral(" "));
        break;
    }
}

void AttributeList::RemoveValue(int i)
{
    if (i < 0 || i >= GetValueCount()) {
        return;
    }
    switch (m_type) {
    case ATTRIBUTE_INT32:
        m_ListInt32.removeAt(i);
        break;
    case ATTRIBUTE_INT64:
        m_ListInt64.removeAt(i);
        break;
    case ATTRIBUTE_FLOAT64:
        m_ListFloat64.removeAt(i);
        break;
    case ATTRIBUTE_BOOL:
        m_ListBool.removeAt(i);
        break;
    default:
        m_ListString.removeAt(i);
        break;
    }
}

void AttributeList::SetValue(int i, int64_t value)
{
    if (i < 0 || i >= GetValueCount()) {
        return;
    }
    switch (m_type) {
    case ATTRIBUTE_INT32:
        // The low 32 bits.
        m_ListInt32[i] = int32_t(uint32_t(uint64_t(value)));
        break;
    case ATTRIBUTE_INT64:
        m_ListInt64[i] = value;
        break;
    case ATTRIBUTE_FLOAT64:
        m_ListFloat64[i] = double(value);
        break;
    case ATTRIBUTE_BOOL:
        m_ListBool[i] = value != 0;
        break;
    case ATTRIBUTE_NONE:
    case ATTRIBUTE_STRING:
        m_ListString[i] = QString::number(value);
        break;
    default:
        break;
    }
}

void AttributeList::SetValue(int i, double value)
{
    if (i < 0 || i >= GetValueCount()) {
        return;
    }
    switch (m_type) {
    case ATTRIBUTE_INT32:
        m_ListInt32[i] = TruncateToInt<int32_t>(value);
        break;
    case ATTRIBUTE_INT64:
        m_ListInt64[i] = TruncateToInt<int64_t>(value);
        break;
    case ATTRIBUTE_FLOAT64:
        m_ListFloat64[i] = value;
        break;
    case ATTRIBUTE_BOOL:
        m_ListBool[i] = value != 0.0;
        break;
    case ATTRIBUTE_NONE:
    case ATTRIBUTE_STRING:
        m_ListString[i] = QString::number(value, 'g', 6);
        break;
    default:
        break;
    }
}

void AttributeList::SetValue(int i, const QString &value)
{
    if (i < 0 || i >= GetValueCount()) {
        return;
    }
    bool ok = false;
    switch (m_type) {
    case ATTRIBUTE_INT32: {
        const int v = value.toInt(&ok, 10);
        m_ListInt32[i] = ok ? v : 0;
        break;
    }
    case ATTRIBUTE_INT64: {
        const qlonglong v = value.toLongLong(&ok, 10);
        m_ListInt64[i] = ok ? int64_t(v) : 0;
        break;
    }
    case ATTRIBUTE_FLOAT64: {
        const double v = value.toDouble(&ok);
        m_ListFloat64[i] = ok ? v : 0.0;
        break;
    }
    case ATTRIBUTE_BOOL:
        m_ListBool[i] = TextToBool(value);
        break;
    case ATTRIBUTE_NONE:
    case ATTRIBUTE_STRING:
        m_ListString[i] = value;
        break;
    default:
        break;
    }
}

void AttributeList::CopyValue(int from, int to)
{
    const int n = GetValueCount();
    if (from < 0 || to < 0 || from >= n || to >= n) {
        return;
    }
    switch (m_type) {
    case ATTRIBUTE_INT32:
        m_ListInt32[to] = m_ListInt32.at(from);
        break;
    case ATTRIBUTE_INT64:
        m_ListInt64[to] = m_ListInt64.at(from);
        break;
    case ATTRIBUTE_FLOAT64:
        m_ListFloat64[to] = m_ListFloat64.at(from);
        break;
    case ATTRIBUTE_BOOL:
        m_ListBool[to] = m_ListBool.at(from);
        break;
    case ATTRIBUTE_NONE:
    case ATTRIBUTE_STRING:
        m_ListString[to] = m_ListString.at(from);
        break;
    default:
        break;
    }
}

AttributeList AttributeList::ValueAt(int i) const
{
    AttributeList one;
    one.m_Name = m_Name;
    one.m_type = m_type;
    if (i < 0 || i >= GetValueCount()) {
        return one;
    }
    switch (m_type) {
    case ATTRIBUTE_INT32:
        one.m_ListInt32.append(m_ListInt32.at(i));
        break;
    case ATTRIBUTE_INT64:
        one.m_ListInt64.append(m_ListInt64.at(i));
        break;
    case ATTRIBUTE_FLOAT64:
        one.m_ListFloat64.append(m_ListFloat64.at(i));
        break;
    case ATTRIBUTE_BOOL:
        one.m_ListBool.append(m_ListBool.at(i));
        break;
    default:
        one.m_ListString.append(m_ListString.at(i));
        break;
    }
    return one;
}

void AttributeList::InsertValue(int i, const AttributeList &value)
{
    i = qBound(0, i, GetValueCount());
    const bool given = value.m_type == m_type && value.GetValueCount() == 1;
    switch (m_type) {
    case ATTRIBUTE_INT32:
        m_ListInt32.insert(i, given ? value.m_ListInt32.at(0) : 0);
        break;
    case ATTRIBUTE_INT64:
        m_ListInt64.insert(i, given ? value.m_ListInt64.at(0) : 0);
        break;
    case ATTRIBUTE_FLOAT64:
        m_ListFloat64.insert(i, given ? value.m_ListFloat64.at(0) : 0.0);
        break;
    case ATTRIBUTE_BOOL:
        m_ListBool.insert(i, given ? value.m_ListBool.at(0) : false);
        break;
    default:
        m_ListString.insert(i, given ? value.m_ListString.at(0) : QStringLiteral(" "));
        break;
    }
}

int ShapeLayer::GetShapeCount() const
{
    int n = 0;
    for (const Feature *f : m_FeatureList) {
        n += f->GetShapeCount();
    }
    return n;
}

int ShapeLayer::AddFeature(Feature *f)
{
    m_FeatureList.append(f);
    for (AttributeList *a : m_AttributeList) {
        a->AppendDefault();
    }
    return m_FeatureList.size() - 1;
}

int ShapeLayer::InsertFeature(int i, Feature *f, const QList<AttributeList> &values)
{
    i = qBound(0, i, m_FeatureList.size());
    m_FeatureList.insert(i, f);
    for (int j = 0; j < m_AttributeList.size(); j++) {
        m_AttributeList.at(j)->InsertValue(i, j < values.size() ? values.at(j) : AttributeList());
    }
    return i;
}

QList<AttributeList> ShapeLayer::GetFeatureValues(int i) const
{
    QList<AttributeList> values;
    for (const AttributeList *a : m_AttributeList) {
        values.append(a->ValueAt(i));
    }
    return values;
}

void ShapeLayer::RemoveFeature(int i)
{
    if (i < 0) {
        return;
    }
    if (i < m_FeatureList.size()) {
        m_FeatureList.removeAt(i);
    }
    for (AttributeList *a : m_AttributeList) {
        a->RemoveValue(i);
    }
}

void ShapeLayer::ReplaceFeature(Feature *f, Feature *f2)
{
    const int i = m_FeatureList.indexOf(f);
    if (i >= 0) {
        m_FeatureList[i] = f2;
    }
}

void ShapeLayer::AddAttribute(QString name, int type)
{
    AttributeList *a = new AttributeList();
    a->m_Name = name;
    a->m_type = type;
    if (type < ATTRIBUTE_INT32 || type > ATTRIBUTE_STRING) {
        AddMessage(QStringLiteral("Could not load attribute type for: ") + name +
                       QStringLiteral(" Loaded instead as string"),
                   3);
        a->m_type = ATTRIBUTE_STRING;
    }
    for (int i = 0; i < m_FeatureList.size(); i++) {
        if (a->m_type == ATTRIBUTE_STRING) {
            // Unlike a new feature's " ", a new column starts empty.
            a->m_ListString.append(QString());
        } else {
            a->AppendDefault();
        }
    }
    m_AttributeList.append(a);
}

void ShapeLayer::AddAttribute(const AttributeList *tocopy)
{
    m_AttributeList.append(new AttributeList(*tocopy));
}

AttributeList *ShapeLayer::FindAttribute(const QString &name) const
{
    for (int j = m_AttributeList.size() - 1; j >= 0; j--) {
        if (m_AttributeList.at(j)->m_Name == name) {
            return m_AttributeList.at(j);
        }
    }
    return nullptr;
}

void ShapeLayer::SetFeatureAttribute(int indexf, QString name, int64_t attribute)
{
    if (AttributeList *a = FindAttribute(name)) {
        a->SetValue(indexf, attribute);
    }
}

void ShapeLayer::SetFeatureAttribute(int indexf, QString name, double attribute)
{
    if (AttributeList *a = FindAttribute(name)) {
        a->SetValue(indexf, attribute);
    }
}

void ShapeLayer::SetFeatureAttribute(int indexf, QString name, QString attribute)
{
    if (AttributeList *a = FindAttribute(name)) {
        a->SetValue(indexf, attribute);
    }
}

void ShapeLayer::CopyFeatureAttributesFrom(int from, int to)
{
    for (int j = m_AttributeList.size() - 1; j >= 0; j--) {
        m_AttributeList.at(j)->CopyValue(from, to);
    }
}

MatrixTable *ShapeLayer::GetAttributeTable() const
{
    MatrixTable *t = new MatrixTable();
    const int rows = m_FeatureList.size();
    const int cols = m_AttributeList.size();
    t->SetSize(rows, cols);
    for (int i = 0; i < rows; i++) {
        t->SetRowTitle(i, QString::number(i + 1));
    }
    for (int j = 0; j < cols; j++) {
        const AttributeList *a = m_AttributeList.at(j);
        t->SetColumnTitle(j, a->m_Name);
        for (int i = 0; i < rows; i++) {
            t->SetValue(i, j, a->GetValueAsString(i));
        }
    }
    return t;
}

QList<Feature *> ShapeLayer::GetFeaturesAt(KRZVector2 pos, double tolerence) const
{
    QList<Feature *> found;
    for (Feature *f : m_FeatureList) {
        if (f->GetBoundingBox().Contains(double(pos.x), double(pos.y), tolerence) && f->Contains(pos, tolerence)) {
            found.append(f);
        }
    }
    return found;
}

namespace
{

// The nearest answer over the features; answers at no finite distance drop out.
template <typename Query>
KRZVector2 NearestOverFeatures(const QList<Feature *> &features, KRZVector2 pos, Feature **f_ret, KRZShape **s_ret,
                               Query query)
{
    KRZShapeMath::NearestAnswer nearest(pos);
    for (Feature *f : features) {
        KRZShape *s = nullptr;
        const KRZVector2 r = query(f, &s);
        if (std::isfinite(KRZShapeMath::Distance(r, pos)) && nearest.Offer(r)) {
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

KRZVector2 ShapeLayer::GetClosestVertex(KRZVector2 pos, Feature **f_ret, KRZShape **s_ret) const
{
    return NearestOverFeatures(m_FeatureList, pos, f_ret, s_ret,
                               [pos](Feature *f, KRZShape **s) { return f->GetClosestVertex(pos, s); });
}

KRZVector2 ShapeLayer::GetClosestEdgeLocation(KRZVector2 pos, Feature **f_ret, KRZShape **s_ret) const
{
    return NearestOverFeatures(m_FeatureList, pos, f_ret, s_ret,
                               [pos](Feature *f, KRZShape **s) { return f->GetClosestEdgeLocation(pos, s); });
}

ShapeLayer *ShapeLayer::Copy() const
{
    ShapeLayer *l = new ShapeLayer();
    l->m_Name = m_Name;
    l->m_ShapeType = m_ShapeType;
    l->xmin = xmin;
    l->ymin = ymin;
    l->zmin = zmin;
    l->xmax = xmax;
    l->ymax = ymax;
    l->zmax = zmax;
    for (const Feature *f : m_FeatureList) {
        l->AddFeature(f->Copy());
    }
    for (const AttributeList *a : m_AttributeList) {
        l->AddAttribute(a);
    }
    return l;
}

void ShapeLayer::Destroy()
{
    qDeleteAll(m_AttributeList);
    m_AttributeList.clear();
    for (Feature *f : m_FeatureList) {
        if (f != nullptr) {
            f->Destroy();
            delete f;
        }
    }
    m_FeatureList.clear();
}

void ShapeLayer::Flatten()
{
    // Features appended during the pass hold one shape each and pass through.
    for (int i = 0; i < m_FeatureList.size(); i++) {
        Feature *f = m_FeatureList.at(i);
        for (int k = f->GetShapeCount() - 1; k >= 1; k--) {
            KRZShape *s = f->m_ShapeList.takeAt(k);
            Feature *single = new Feature();
            single->AddShape(s);
            CopyFeatureAttributesFrom(i, AddFeature(single));
        }
    }
}

GLGeometryList *ShapeLayer::GetGLGeometryList() const
{
    GLGeometryList *gl = new GLGeometryList();
    for (int i = 0; i < m_FeatureList.size(); i++) {
        m_FeatureList.at(i)->AddToGlGeometryList(gl, i);
    }
    return gl;
}

namespace
{

bool IsObjectIdField(const QString &name)
{
    return name.startsWith(QLatin1String("OBJECTID"));
}

int ColumnTypeOfField(OGRFieldType type)
{
    switch (type) {
    case OFTInteger:
        return ATTRIBUTE_INT32;
    case OFTInteger64:
        return ATTRIBUTE_INT64;
    case OFTReal:
        return ATTRIBUTE_FLOAT64;
    case OFTString:
        return ATTRIBUTE_STRING;
    default:
        return ATTRIBUTE_NONE;
    }
}

void ReadFieldValue(ShapeLayer *layer, int row, OGRFeature *f, int i, OGRFieldType type, const QString &name)
{
    switch (type) {
    case OFTInteger:
        layer->SetFeatureAttribute(row, name, int64_t(f->GetFieldAsInteger(i)));
        break;
    case OFTInteger64:
        layer->SetFeatureAttribute(row, name, int64_t(f->GetFieldAsInteger64(i)));
        break;
    case OFTReal:
        layer->SetFeatureAttribute(row, name, f->GetFieldAsDouble(i));
        break;
    default:
        layer->SetFeatureAttribute(row, name, QString::fromUtf8(f->GetFieldAsString(i)));
        break;
    }
}

bool OGRTypeOfShapeType(int code, OGRwkbGeometryType *type)
{
    switch (code) {
    case SHAPE_NONE:
        *type = wkbUnknown;
        return true;
    case SHAPE_POINT:
        *type = wkbPoint;
        return true;
    case SHAPE_LINE:
        *type = wkbLineString;
        return true;
    case SHAPE_POLYGON:
        *type = wkbPolygon;
        return true;
    case SHAPE_MULTIPOINT:
        *type = wkbMultiPoint;
        return true;
    case SHAPE_MULTILINE:
        *type = wkbMultiLineString;
        return true;
    case SHAPE_MULTIPOLYGON:
        *type = wkbMultiPolygon;
        return true;
    default:
        return false;
    }
}

// The OGR field of a column type; false for a code that has none.
bool FieldOfColumn(const AttributeList *a, OGRFieldDefn *def)
{
    switch (a->m_type) {
    case ATTRIBUTE_INT32:
    case ATTRIBUTE_BOOL:
        def->SetType(OFTInteger);
        break;
    case ATTRIBUTE_INT64:
        def->SetType(OFTInteger64);
        break;
    case ATTRIBUTE_FLOAT64:
        def->SetType(OFTReal);
        break;
    case ATTRIBUTE_NONE:
    case ATTRIBUTE_STRING:
        def->SetType(OFTString);
        def->SetWidth(50);
        return true;
    default:
        return false;
    }
    def->SetWidth(32);
    def->SetPrecision(20);
    return true;
}

void WriteFieldValue(OGRFeature *f, int field, const AttributeList *a, int i)
{
    switch (a->m_type) {
    case ATTRIBUTE_INT32:
        f->SetField(field, int(a->m_ListInt32.at(i)));
        break;
    case ATTRIBUTE_INT64:
        f->SetField(field, GIntBig(a->m_ListInt64.at(i)));
        break;
    case ATTRIBUTE_FLOAT64:
        f->SetField(field, a->m_ListFloat64.at(i));
        break;
    case ATTRIBUTE_BOOL:
        f->SetField(field, a->m_ListBool.at(i) ? 1 : 0);
        break;
    default:
        f->SetField(field, a->m_ListString.at(i).toUtf8().constData());
        break;
    }
}

} // namespace

ShapeLayer *FromGDALLayer(OGRLayer *d, bool *complete, OGRCoordinateTransformation *transform)
{
    ShapeLayer *layer = new ShapeLayer();
    layer->SetName(QString::fromUtf8(d->GetName()));
    const OGRwkbGeometryType type = OGR_GT_Flatten(d->GetGeomType());
    std::cout << "Layertype " << int(type) << std::endl;
    const int shapeType = ShapeTypeFromOGR(type);
    if (shapeType < 0) {
        AddMessage("Unsupported layer type (shape not implemented, can not be loaded)", 0);
        return layer;
    }
    layer->SetType(shapeType);

    OGRFeatureDefn *defn = d->GetLayerDefn();
    const int fields = defn->GetFieldCount();
    std::cout << "field count " << fields << std::endl;
    QList<int> read;
    for (int i = 0; i < fields; i++) {
        const QString name = QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef());
        if (!IsObjectIdField(name)) {
            layer->AddAttribute(name, ColumnTypeOfField(defn->GetFieldDefn(i)->GetType()));
            read.append(i);
        }
    }

    const GIntBig count = d->GetFeatureCount(TRUE);
    std::cout << "feature count " << count << std::endl;
    d->ResetReading();
    int unloaded = 0;
    for (GIntBig k = 0; k < count; k++) {
        OGRFeature *of = d->GetNextFeature();
        if (of == nullptr) {
            if (complete != nullptr) {
                *complete = false;
            }
            break;
        }
        Feature *f = new Feature();
        for (int g = 0; g < of->GetGeomFieldCount(); g++) {
            OGRGeometry *geometry = of->GetGeomFieldRef(g);
            if (geometry == nullptr) {
                continue;
            }
            const bool placed = transform == nullptr || geometry->transform(transform) == OGRERR_NONE;
            KRZShape *s = placed && geometry->IsValid() ? FromGDALShape(geometry) : nullptr;
            if (s != nullptr) {
                f->AddShape(s);
            } else {
                unloaded++;
            }
        }
        const int row = layer->AddFeature(f);
        for (int i : read) {
            const OGRFieldDefn *field = of->GetFieldDefnRef(i);
            ReadFieldValue(layer, row, of, i, field->GetType(), QString::fromUtf8(field->GetNameRef()));
        }
        OGRFeature::DestroyFeature(of);
    }
    // Saving the layer back would write these features without geometry.
    if (unloaded > 0) {
        AddMessage("Layer " + layer->GetName() + ": " + QString::number(unloaded) +
                       " geometries could not be loaded (invalid or unsupported type)",
                   0);
    }
    return layer;
}

OGRLayer *ToGDALLayer(GDALDataset *to, ShapeLayer *layer, GeoProjection p)
{
    OGRwkbGeometryType type = wkbUnknown;
    if (!OGRTypeOfShapeType(layer->GetType(), &type)) {
        AddMessage("Could not recognize layer type", 0);
        return nullptr;
    }
    const QString name = layer->GetName().isEmpty() ? QString::number(to->GetLayerCount()) : layer->GetName();

    // The generic and the empty projection have no WKT: the reference stays
    // empty.
    OGRSpatialReference *ref = new OGRSpatialReference();
    const QString wkt = p.GetWKT();
    if (!p.IsGeneric() && !wkt.isEmpty()) {
        ref->importFromWkt(wkt.toUtf8().constData());
    }
    // WKT does not carry the axis order; the shapes hold x as east.
    ref->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // Shapefiles default to Latin-1 text, which loses everything else; CSV
    // files keep no geometry unless asked to.
    const char *driver = to->GetDriver() != nullptr ? to->GetDriver()->GetDescription() : "";
    char **options = nullptr;
    if (EQUAL(driver, "ESRI Shapefile")) {
        options = CSLSetNameValue(options, "ENCODING", "UTF-8");
    } else if (EQUAL(driver, "CSV")) {
        options = CSLSetNameValue(options, "GEOMETRY", "AS_WKT");
    }
    OGRLayer *ogr = to->CreateLayer(name.toUtf8().constData(), ref, type, options);
    CSLDestroy(options);
    ref->Release();
    if (ogr == nullptr) {
        AddMessage("Could not create layer in gdal dataset", 0);
        return nullptr;
    }

    // The field a column was created as; drivers may rename it (shapefiles
    // cut names to 10 characters), so it is kept by index, -1 without one.
    QList<int> fieldOf;
    for (const AttributeList *a : layer->m_AttributeList) {
        OGRFieldDefn def(a->m_Name.toUtf8().constData(), OFTString);
        int index = -1;
        if (FieldOfColumn(a, &def)) {
            if (ogr->CreateField(&def, TRUE) == OGRERR_NONE) {
                index = ogr->GetLayerDefn()->GetFieldCount() - 1;
            } else if (a->m_type == ATTRIBUTE_NONE) {
                AddMessage("Could not add attribute of unknown type to gdal layer", 0);
            } else {
                AddMessage("Could not add attribute of to gdal layer: " + a->m_Name, 0);
            }
        }
        fieldOf.append(index);
    }

    for (int i = 0; i < layer->GetFeatureCount(); i++) {
        OGRFeature *values = OGRFeature::CreateFeature(ogr->GetLayerDefn());
        for (int j = 0; j < layer->m_AttributeList.size(); j++) {
            const AttributeList *a = layer->m_AttributeList.at(j);
            if (fieldOf.at(j) >= 0 && i < a->GetValueCount()) {
                WriteFieldValue(values, fieldOf.at(j), a, i);
            }
        }
        QList<OGRGeometry *> geometries;
        const Feature *f = layer->GetFeature(i);
        for (int k = 0; k < f->GetShapeCount(); k++) {
            std::cout << "add shape to gdal feature " << f->GetShape(k)->GetType() << std::endl;
            OGRGeometry *g = ToGDALShape(f->GetShape(k));
            if (g != nullptr) {
                geometries.append(g);
            } else {
                AddMessage("Could not create gdal geometry from shape", 0);
            }
        }
        // One OGR feature per geometry, all with the feature's values; one
        // without geometry when no shape converts.
        if (geometries.isEmpty()) {
            geometries.append(nullptr);
        }
        for (OGRGeometry *g : geometries) {
            OGRFeature *out = values->Clone();
            out->SetGeometryDirectly(g);
            if (ogr->CreateFeature(out) != OGRERR_NONE) {
                AddMessage("Could not add feature", 0);
            }
            OGRFeature::DestroyFeature(out);
        }
        OGRFeature::DestroyFeature(values);
    }
    return ogr;
}
