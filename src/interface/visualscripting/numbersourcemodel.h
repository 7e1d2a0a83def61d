/*
 * Provides the nodes that feed constants into a graph, with the value edited in a widget inside
 * the node. The base class turns that value into a declaration and a "value" entry in the saved
 * node, and the subclasses supply the widget and its conversions to script text and JSON. Text and
 * JSON forms are separate on purpose, since script syntax such as quotes or true and false does
 * not belong in the saved value. The typed selection sources at the end are stamped out by a
 * macro.
 */
#pragma once

#include "interface/tools/toolparameterwidget.h"
#include "interface/visualscripting/functionalnodemodel.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonValue>
#include <QLineEdit>
#include <QSpinBox>

// A constant of one script type: no input, one output, a widget for the value,
// and the line T name=V;
class SourceNodeModel : public FunctionalNodeModel
{
    Q_OBJECT

public:
    SourceNodeModel(QString title, QString portName, QString type);

    QString caption() const override { return m_Title; }
    // The node editor registers models by name and uses it to create the nodes of a saved graph
    // again. A title must therefore differ from the other registered names, and changing one
    // breaks graphs that were saved with the old title.
    QString name() const override { return m_Title; }
    bool captionVisible() const override { return true; }
    QString portCaption(QtNodes::PortType type, QtNodes::PortIndex) const override;
    bool portCaptionVisible(QtNodes::PortType, QtNodes::PortIndex) const override { return true; }
    unsigned int nPorts(QtNodes::PortType type) const override { return type == QtNodes::PortType::In ? 0 : 1; }
    std::shared_ptr<QtNodes::NodeDataType> dataType(QtNodes::PortType, QtNodes::PortIndex) const override
    {
        // The output type comes from the same string that GetCodeLine writes as the declared type,
        // so wiring and code agree.
        return GetDataFromTypeName(m_Type);
    }

    QJsonObject save() const override;
    void restore(QJsonObject const &p) override;

    QList<QString> GetCodeLine(std::vector<QString> inputs, std::vector<QString> outputs,
                               KRZScriptEngine *engine) override;

    // The value as script text.
    virtual QString ValueText() const = 0;

protected:
    // SaveValue and RestoreValue form a pair: what one writes into the JSON, the other must be
    // able to read back.
    virtual QJsonValue SaveValue() const = 0;
    virtual void RestoreValue(const QJsonValue &v) = 0;

private:
    QString m_Title;
    QString m_PortName;
    QString m_Type;
};

// The string source: a text field holding the value text.
class TextSourceModel : public SourceNodeModel
{
    Q_OBJECT

public:
    TextSourceModel(QString title, QString portName, QString type);
    QWidget *embeddedWidget() override { return m_ValueEdit; }
    QString ValueText() const override { return m_ValueEdit->text(); }
    QLineEdit *ValueEdit() const { return m_ValueEdit; }

protected:
    // Saves the bare text instead of ValueText, because a subclass may decorate the latter. A
    // string source holding abc writes "abc" with quotes into the script but saves abc, so loading
    // does not add quotes again.
    QJsonValue SaveValue() const override { return m_ValueEdit->text(); }
    void RestoreValue(const QJsonValue &v) override { m_ValueEdit->setText(v.toString()); }

    QLineEdit *m_ValueEdit;
};

// The sources whose widget is a parameter input: the value text is the input's, and a saved
// value goes back into the input's text field.
class SelectionSourceModel : public SourceNodeModel
{
    Q_OBJECT

public:
    SelectionSourceModel(QString title, QString portName, QString type, ParameterSelectionWidget *widget);
    QWidget *embeddedWidget() override { return m_ValueEdit; }
    QString ValueText() const override { return m_ValueEdit->GetValueAsString(); }
    QLineEdit *ValueEdit() const { return m_ValueEdit->LineEdit(); }

protected:
    // Unlike the text source, this saves the same string that goes into the script.
    QJsonValue SaveValue() const override { return ValueText(); }
    void RestoreValue(const QJsonValue &v) override { ValueEdit()->setText(v.toString()); }

    ParameterSelectionWidget *m_ValueEdit;
};

// The spin box is given no range here, so Qt's default of 0 to 99 applies.
class IntSourceModel : public SourceNodeModel
{
    Q_OBJECT

public:
    IntSourceModel();
    QWidget *embeddedWidget() override { return m_ValueEdit; }
    QString ValueText() const override { return QString::number(m_ValueEdit->value()); }
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override { return CloneBySave<IntSourceModel>(); }
    QSpinBox *m_ValueEdit;

protected:
    QJsonValue SaveValue() const override { return m_ValueEdit->value(); }
    // A JSON value that is no integer becomes 0, and setValue moves a number outside the range to
    // the nearest limit.
    void RestoreValue(const QJsonValue &v) override { m_ValueEdit->setValue(v.toInt()); }
};

class DoubleSourceModel : public SourceNodeModel
{
    Q_OBJECT

public:
    DoubleSourceModel();
    QWidget *embeddedWidget() override { return m_ValueEdit; }
    // Six significant digits cover the default spin box, which goes from 0 to 99.99 with two
    // decimals. A whole value loses its fraction, so 2.00 gives "double x=2;" for an output x.
    QString ValueText() const override { return QString::number(m_ValueEdit->value(), 'g', 6); }
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override { return CloneBySave<DoubleSourceModel>(); }
    QDoubleSpinBox *m_ValueEdit;

protected:
    QJsonValue SaveValue() const override { return m_ValueEdit->value(); }
    void RestoreValue(const QJsonValue &v) override { m_ValueEdit->setValue(v.toDouble()); }
};

// The value has two forms: the words true and false in the script, 1 and 0 in the saved graph.
class BoolSourceModel : public SourceNodeModel
{
    Q_OBJECT

public:
    BoolSourceModel();
    QWidget *embeddedWidget() override { return m_ValueEdit; }
    QString ValueText() const override { return m_ValueEdit->isChecked() ? "true" : "false"; }
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override { return CloneBySave<BoolSourceModel>(); }
    QCheckBox *m_ValueEdit;

protected:
    QJsonValue SaveValue() const override { return m_ValueEdit->isChecked() ? 1 : 0; }
    // Reads the number that SaveValue writes. A JSON true is no number, so toInt would give 0 and
    // leave the box unchecked.
    void RestoreValue(const QJsonValue &v) override { m_ValueEdit->setChecked(v.toInt() > 0); }
};

// Adds the quotes only when the script text is made, while the field and the saved value hold the
// text without them.
class StringSourceModel : public TextSourceModel
{
    Q_OBJECT

public:
    StringSourceModel() : TextSourceModel("String Source", "String", "string") {}
    // Kept as written: the text goes between the quotes unescaped.
    QString ValueText() const override { return "\"" + m_ValueEdit->text() + "\""; }
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override { return CloneBySave<StringSourceModel>(); }
};

// The file inputs are made with an empty default value.
#define KRZ_SELECTION_SOURCE(Class, Word, Widget)                                                                      \
    class Class : public SelectionSourceModel                                                                          \
    {                                                                                                                  \
    public:                                                                                                            \
        Class() : SelectionSourceModel(Word " Source", Word, Word, Widget) {}                                          \
        std::unique_ptr<QtNodes::NodeDataModel> clone() const override { return CloneBySave<Class>(); }                \
    };

// The word must be a string literal, as it is joined with " Source" for the title; it is also the
// port name and the script type. "Map" thus gives the title "Map Source" and lines that start with
// "Map ". The widget expression is evaluated in the constructor, so each node gets its own widget.
// The macro has no Q_OBJECT, so these classes share the meta-object of SelectionSourceModel and
// cannot declare signals or slots of their own.
KRZ_SELECTION_SOURCE(MapSourceModel, "Map", new MapSelectWidget(QString()))
KRZ_SELECTION_SOURCE(ShapesSourceModel, "Shapes", new ShapeFileSelectWidget(QString()))
KRZ_SELECTION_SOURCE(TableSourceModel, "Table", new TableSelectWidget())
KRZ_SELECTION_SOURCE(PointCloudSourceModel, "PointCloud", new PointCloudSelectWidget())
KRZ_SELECTION_SOURCE(GeoProjectionSourceModel, "GeoProjection", new GeoProjectionSelectWidget())
KRZ_SELECTION_SOURCE(MapArraySourceModel, "MapArray", new MapArraySelectWidget())
KRZ_SELECTION_SOURCE(BoundingBoxSourceModel, "BoundingBox", new BoundingBoxSelectWidget())

#undef KRZ_SELECTION_SOURCE
