#pragma once

#include "math/krzvector.h"
#include "spatial/geo/geoprojection.h"
#include "spatial/geometry/boundingbox.h"
#include "spatial/geometry/feature.h"

#include <QList>
#include <QString>

#include <cstdint>

class GDALDataset;
class GLGeometryList;
class MatrixTable;
class OGRLayer;
class OGRCoordinateTransformation;

// Attribute column type codes.
constexpr int ATTRIBUTE_NONE = 0;
constexpr int ATTRIBUTE_INT32 = 1;
constexpr int ATTRIBUTE_INT64 = 2;
constexpr int ATTRIBUTE_FLOAT64 = 3;
constexpr int ATTRIBUTE_BOOL = 4;
constexpr int ATTRIBUTE_STRING = 5;

// One attribute column: value i belongs to feature i of the layer. Only the
// list of the column's type holds values; types 0 and codes above 5 keep
// theirs in the text list.
class AttributeList
{
public:
    QString m_Name;
    int m_type = ATTRIBUTE_NONE;
    QList<int64_t> m_ListInt64;
    QList<int32_t> m_ListInt32;
    QList<double> m_ListFloat64;
    QList<bool> m_ListBool;
    QList<QString> m_ListString;

    // Decimal integers, doubles in 'g' with 6 digits, "true"/"false", or the
    // text; empty for a position the column does not have.
    QString GetValueAsString(int i) const;
    // The length of the list that holds the column's values.
    int GetValueCount() const;

    // The value a new feature gets: 0, 0.0, false or " ".
    void AppendDefault();
    // Takes position i out of the column's list, when it has it.
    void RemoveValue(int i);
    // The value converted to the column type; nothing for a position the
    // column does not have (negative ones included) or an unknown type.
    void SetValue(int i, int64_t value);
    void SetValue(int i, double value);
    void SetValue(int i, const QString &value);
    // Copies value from to position to when both exist (types 0 to 5).
    void CopyValue(int from, int to);
    // A column of the same name and type holding only value i.
    AttributeList ValueAt(int i) const;
    // Inserts at position i the single value of `value` when it is a column
    // of this type, else the default of a new feature.
    void InsertValue(int i, const AttributeList &value);
};

// Features with a shared set of attribute columns. The layer owns its features
// and columns; Destroy() frees them, the destructor does not. Taking a feature
// out (RemoveFeature, ReplaceFeature) never frees it.
class ShapeLayer
{
public:
    QString m_Name;
    // Shape type code of the layer, set by whoever builds it.
    int m_ShapeType = 0;
    QList<Feature *> m_FeatureList;
    QList<AttributeList *> m_AttributeList;
    // Extents; nothing here computes them.
    BoundingBox m_BoundingBox;
    float xmin = 0.0f;
    float ymin = 0.0f;
    float zmin = 0.0f;
    float xmax = 0.0f;
    float ymax = 0.0f;
    float zmax = 0.0f;

    ShapeLayer() = default;
    ShapeLayer(const ShapeLayer &) = delete;
    ShapeLayer &operator=(const ShapeLayer &) = delete;

    void SetName(QString name) { m_Name = name; }
    QString GetName() const { return m_Name; }
    void SetType(int type) { m_ShapeType = type; }
    int GetType() const { return m_ShapeType; }

    int GetFeatureCount() const { return m_FeatureList.size(); }
    Feature *GetFeature(int i) const { return m_FeatureList.at(i); }
    // Position of the first occurrence of f, or -1.
    int HasFeature(Feature *f) const { return m_FeatureList.indexOf(f); }
    int GetShapeCount() const;

    // Appends f and a default value to every column; returns its position.
    int AddFeature(Feature *f);
    // Inserts f at position i (clamped to the layer) with the given values,
    // one single-value column per column of the layer (GetFeatureValues);
    // columns without a matching value get the default. Returns the position.
    int InsertFeature(int i, Feature *f, const QList<AttributeList> &values);
    // The values of feature i, one single-value column per column.
    QList<AttributeList> GetFeatureValues(int i) const;
    // Takes feature i and its values out; a negative i changes nothing.
    void RemoveFeature(int i);
    void RemoveFeature(Feature *f) { RemoveFeature(HasFeature(f)); }
    // The first occurrence of f becomes f2, keeping the position's values.
    void ReplaceFeature(Feature *f, Feature *f2);

    // Appends a column with one default per feature; a type outside 1 to 5
    // is logged and made a text column.
    void AddAttribute(QString name, int type);
    // Appends a copy of tocopy, whatever its number of values.
    void AddAttribute(const AttributeList *tocopy);
    int GetNumberOfAttributes() const { return m_AttributeList.size(); }
    QString GetAttributeName(int i) const { return m_AttributeList.at(i)->m_Name; }
    AttributeList *GetAttributeList(int i) const { return m_AttributeList.at(i); }

    // Sets the value of feature indexf in the last column called name
    // (case-sensitive), converted to the column's type.
    void SetFeatureAttribute(int indexf, QString name, int64_t attribute);
    void SetFeatureAttribute(int indexf, QString name, double attribute);
    void SetFeatureAttribute(int indexf, QString name, QString attribute);
    void CopyFeatureAttributesFrom(int from, int to);

    // A new table, one row per feature (titles "1", "2", ...) and one column
    // per attribute column (titled by name), of text cells. Caller owns it.
    MatrixTable *GetAttributeTable() const;

    QList<Feature *> GetFeaturesAt(KRZVector2 pos, double tolerence) const;
    // Nearest over the features; features whose answer is not at a finite
    // distance drop out. (1e31, 1e31) and the out-parameters untouched when
    // no feature answers.
    KRZVector2 GetClosestVertex(KRZVector2 pos, Feature **f_ret, KRZShape **s_ret) const;
    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos, Feature **f_ret, KRZShape **s_ret) const;

    // A new, independent deep copy, owned by the caller.
    ShapeLayer *Copy() const;
    // Frees the columns and every feature with its shapes; the layer stays.
    void Destroy();
    // Every feature with several shapes becomes features of one shape each;
    // the split-off shapes go to new features at the end, with the source's
    // values.
    void Flatten();

    // A new list of all features, each under its position. Caller owns it.
    GLGeometryList *GetGLGeometryList() const;

private:
    AttributeList *FindAttribute(const QString &name) const;
};

// OGR conversion of whole layers. FromGDALLayer never returns null: a layer
// type without a shape class gives the named empty layer. ToGDALLayer writes
// the layer into the data set with the given projection and returns the new
// OGR layer (owned by the data set), or null when it could not be created.
// FromGDALLayer clears *complete when the layer gave fewer features than it
// counted; with a transformation, every geometry is transformed on the way in.
ShapeLayer *FromGDALLayer(OGRLayer *d, bool *complete = nullptr, OGRCoordinateTransformation *transform = nullptr);
OGRLayer *ToGDALLayer(GDALDataset *to, ShapeLayer *layer, GeoProjection p);
