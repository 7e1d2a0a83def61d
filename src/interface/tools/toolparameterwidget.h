#pragma once

#include <QString>
#include <QWidget>

class KRZScriptEngine;
class QDoubleSpinBox;
class QHBoxLayout;
class QLineEdit;
class QSpinBox;
class QToolButton;
class SwitchButton;

// One input of a script function's parameter; its value is
// script text. Each widget lays out its controls in one horizontal box.
class ParameterSelectionWidget : public QWidget
{
    Q_OBJECT

public:
    ParameterSelectionWidget();

    virtual QString GetValueAsString() { return QString(); }
    // The text field of inputs that have one (a saved value goes back into it), else null.
    virtual QLineEdit *LineEdit() const { return nullptr; }

signals:
    void OnValueChanged();

protected:
    QHBoxLayout *m_Layout = nullptr;
};

// path as the body of a script string literal: backslashes and double
// quotes escaped, so the literal names exactly that path.
QString ScriptStringLiteral(const QString &path);

// A file input: a text field that holds a load call on the chosen file,
// a file button and a view-layer button (no action).
class FileSelectWidget : public ParameterSelectionWidget
{
    Q_OBJECT

public:
    QString GetValueAsString() override;
    QLineEdit *LineEdit() const override { return m_LineEdit; }
    QToolButton *FileButton() const { return m_LoadFromFile; }
    QString Dir() const { return dir; }

public slots:
    void LoadFileClicked(bool);
    void LoadViewClicked(bool) {}

protected:
    // loadCall is the script function named in the field; checkRaster
    // refuses files that GDAL cannot open as a raster.
    FileSelectWidget(QString title, QString filter, QString loadCall, bool checkRaster);

    bool m_IsFile = false;
    bool m_IsConstant = false;
    bool m_IsLayer = false;
    QString dir;
    QLineEdit *m_LineEdit = nullptr;
    QToolButton *m_LoadFromFile = nullptr;
    QToolButton *m_LoadFromViewLayer = nullptr;

private:
    QString m_Title;
    QString m_Filter;
    QString m_LoadCall;
    bool m_CheckRaster;
};

// A raster map, with a constant-map button (no action).
class MapSelectWidget : public FileSelectWidget
{
    Q_OBJECT

public:
    explicit MapSelectWidget(QString defaultValue);

public slots:
    void LoadConstantClicked(bool) {}

private:
    QToolButton *m_LoadFromConstant = nullptr;
};

// A vector file.
class ShapeFileSelectWidget : public FileSelectWidget
{
    Q_OBJECT

public:
    explicit ShapeFileSelectWidget(QString defaultValue);
};

// A text field whose value is the type's own word, whatever is typed.
class TypeWordSelectWidget : public ParameterSelectionWidget
{
public:
    explicit TypeWordSelectWidget(QString word);

    QString GetValueAsString() override { return m_Word; }
    QLineEdit *LineEdit() const override { return m_LineEdit; }

protected:
    bool m_Value = false;
    QToolButton *m_LoadFromFile = nullptr;
    QToolButton *m_LoadFromConstant = nullptr;
    QLineEdit *m_LineEdit = nullptr;

private:
    QString m_Word;
};

class TableSelectWidget : public TypeWordSelectWidget
{
public:
    TableSelectWidget() : TypeWordSelectWidget("Table") {}
};

class PointCloudSelectWidget : public TypeWordSelectWidget
{
public:
    PointCloudSelectWidget() : TypeWordSelectWidget("PointCloud") {}
};

class MapArraySelectWidget : public TypeWordSelectWidget
{
public:
    MapArraySelectWidget() : TypeWordSelectWidget("MapArray") {}
};

class BoundingBoxSelectWidget : public TypeWordSelectWidget
{
public:
    BoundingBoxSelectWidget() : TypeWordSelectWidget("BoundingBox") {}
};

// A projection as typed.
class GeoProjectionSelectWidget : public ParameterSelectionWidget
{
    Q_OBJECT

public:
    GeoProjectionSelectWidget();

    QString GetValueAsString() override;
    QLineEdit *LineEdit() const override { return m_LineEdit; }

public slots:
    void OnSelectCRS() {}

private:
    bool m_Value = false;
    QLineEdit *m_LineEdit = nullptr;
};

// Text as typed, without quotes.
class StringSelectWidget : public ParameterSelectionWidget
{
    Q_OBJECT

public:
    StringSelectWidget();

    QString GetValueAsString() override;
    QLineEdit *LineEdit() const override { return m_LineEdit; }

public slots:
    void TextChanged(QString) { emit OnValueChanged(); }

private:
    QString m_Value;
    QLineEdit *m_LineEdit = nullptr;
};

class BoolSelectWidget : public ParameterSelectionWidget
{
    Q_OBJECT

public:
    BoolSelectWidget();

    QString GetValueAsString() override { return m_Value ? "true" : "false"; }
    SwitchButton *Switch() const { return m_SwitchButton; }

public slots:
    void ValueChanged(bool value)
    {
        m_Value = value;
        emit OnValueChanged();
    }

private:
    bool m_Value = false;
    SwitchButton *m_SwitchButton = nullptr;
};

// The integer inputs: one spin box with the toolkit's default range.
class IntegerSelectWidget : public ParameterSelectionWidget
{
    Q_OBJECT

public:
    IntegerSelectWidget();

    QString GetValueAsString() override;
    QSpinBox *SpinBox() const { return m_SpinBox; }

public slots:
    void ValueChanged(int) { emit OnValueChanged(); }

private:
    bool m_Value = false;
    QSpinBox *m_SpinBox = nullptr;
};

class Int8SelectWidget : public IntegerSelectWidget
{
};
class Int16SelectWidget : public IntegerSelectWidget
{
};
class Int32SelectWidget : public IntegerSelectWidget
{
};
class Int64SelectWidget : public IntegerSelectWidget
{
};
class UInt8SelectWidget : public IntegerSelectWidget
{
};
class UInt16SelectWidget : public IntegerSelectWidget
{
};
class UInt32SelectWidget : public IntegerSelectWidget
{
};
class UInt64SelectWidget : public IntegerSelectWidget
{
};

// The real inputs: one spin box with the toolkit's default range.
class RealSelectWidget : public ParameterSelectionWidget
{
    Q_OBJECT

public:
    RealSelectWidget();

    QString GetValueAsString() override;
    QDoubleSpinBox *SpinBox() const { return m_DoubleSpinBox; }

public slots:
    void ValueChanged(double) { emit OnValueChanged(); }

private:
    bool m_Value = false;
    QDoubleSpinBox *m_DoubleSpinBox = nullptr;
};

class FloatSelectWidget : public RealSelectWidget
{
};
class DoubleSelectWidget : public RealSelectWidget
{
};

// The input for a parameter of script type typeId (caller owns it), or null
// where there is none. defaultValue is not applied.
ParameterSelectionWidget *GetSelectionWidgetFromType(KRZScriptEngine *engine, int typeId, QString defaultValue);
