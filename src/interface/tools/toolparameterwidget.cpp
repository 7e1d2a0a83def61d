/*
 * Provides the input widgets for the parameters of a script call. GetSelectionWidgetFromType
 * chooses a widget by script type, and the tool dialog pastes the widget's GetValueAsString
 * between the commas of the generated call. OnValueChanged tells the dialog to rebuild that call.
 * The value is script source rather than plain data: a file widget, for instance, holds a complete
 * load expression and not just a path.
 */
#include "interface/tools/toolparameterwidget.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>

#include <gdal.h>

#include "interface/scripting/scripttool.h"
#include "interface/widgets/switchbutton.h"
#include "scripting/scriptengine.h"

// Base constructors run first, so derived constructors can add their controls to m_Layout straight
// away.
ParameterSelectionWidget::ParameterSelectionWidget()
{
    m_Layout = new QHBoxLayout();
    m_Layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_Layout);
}

QString ScriptStringLiteral(const QString &path)
{
    QString out = path;
    // Backslashes have to be doubled before quotes are escaped. a"b becomes a\"b; in the reverse
    // order the added backslash would be doubled too, giving a\\"b, which ends the string early.
    out.replace('\\', "\\\\");
    out.replace('"', "\\\"");
    return out;
}

// loadCall is the name of the script function that gets wrapped around a picked path. With
// checkRaster set, a picked file must also open as a raster.
FileSelectWidget::FileSelectWidget(QString title, QString filter, QString loadCall, bool checkRaster)
    : m_Title(std::move(title)), m_Filter(std::move(filter)), m_LoadCall(std::move(loadCall)),
      m_CheckRaster(checkRaster)
{
    m_LineEdit = new QLineEdit(this);
    m_LoadFromFile = new QToolButton(this);
    m_LoadFromFile->setIcon(QIcon(AssetPath("fileopen.png")));
    m_LoadFromViewLayer = new QToolButton(this);
    m_Layout->addWidget(m_LineEdit);
    m_Layout->addWidget(m_LoadFromFile);
    m_Layout->addWidget(m_LoadFromViewLayer);
    connect(m_LoadFromFile, &QToolButton::clicked, this, &FileSelectWidget::LoadFileClicked);
    connect(m_LoadFromViewLayer, &QToolButton::clicked, this, &FileSelectWidget::LoadViewClicked);
}

// The text goes into the call unchanged, so an expression typed by hand works as well as a
// generated one.
QString FileSelectWidget::GetValueAsString() { return m_LineEdit->text(); }

void FileSelectWidget::LoadFileClicked(bool)
{
    // The dialog opens in the directory of the last accepted file; cancelling changes nothing.
    const QString path = QFileDialog::getOpenFileName(this, m_Title, dir, m_Filter);
    if (path.isEmpty()) {
        return;
    }
    // The file is opened only to find out whether GDAL can read it as a raster. A rejected file
    // leaves the previous text and directory as they were.
    if (m_CheckRaster) {
        // UTF-8, as GDAL reads file names on this system.
        GDALDatasetH data = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr,
                                       nullptr, nullptr);
        if (data == nullptr) {
            QMessageBox::critical(this, "Kelvaroz", QString("File \"%1\" is not a supported raster map.").arg(path),
                                  QMessageBox::Ok);
            return;
        }
        // The handle was needed for the test alone and would leak without this.
        GDALClose(data);
    }
    dir = QFileInfo(path).absolutePath();
    m_IsFile = true;
    // For a map, /data/dem.tif becomes LoadMapAbsPath("/data/dem.tif").
    m_LineEdit->setText(m_LoadCall + "(\"" + ScriptStringLiteral(path) + "\")");
    // Emitted after the text is set, because the dialog's slot reads it back at once through
    // GetValueAsString.
    emit OnValueChanged();
}

// A picked map has to pass the GDAL test, whereas the shapefile widget below passes false and
// accepts the path untested.
MapSelectWidget::MapSelectWidget(QString)
    : FileSelectWidget("Select the map:", "*.map *.tif *.csf;;*.*", "LoadMapAbsPath", true)
{
    m_LoadFromConstant = new QToolButton(this);
    m_LoadFromConstant->setIcon(QIcon(AssetPath("new.png")));
    m_Layout->addWidget(m_LoadFromConstant);
    connect(m_LoadFromConstant, &QToolButton::clicked, this, &MapSelectWidget::LoadConstantClicked);
}

ShapeFileSelectWidget::ShapeFileSelectWidget(QString)
    : FileSelectWidget("Select the shapefile:", "*.shp ;;*.*", "LoadVectorAbsPath", false)
{
}

TypeWordSelectWidget::TypeWordSelectWidget(QString word) : m_Word(std::move(word))
{
    m_LineEdit = new QLineEdit(this);
    m_Layout->addWidget(m_LineEdit);
}

GeoProjectionSelectWidget::GeoProjectionSelectWidget()
{
    m_LineEdit = new QLineEdit(this);
    m_Layout->addWidget(m_LineEdit);
}

QString GeoProjectionSelectWidget::GetValueAsString() { return m_LineEdit->text(); }

StringSelectWidget::StringSelectWidget()
{
    m_LineEdit = new QLineEdit(this);
    m_Layout->addWidget(m_LineEdit);
}

QString StringSelectWidget::GetValueAsString() { return m_LineEdit->text(); }

BoolSelectWidget::BoolSelectWidget()
{
    m_SwitchButton = new SwitchButton(this, SwitchButton::Style::ONOFF);
    m_Layout->addWidget(m_SwitchButton);
}

IntegerSelectWidget::IntegerSelectWidget()
{
    m_SpinBox = new QSpinBox(this);
    m_Layout->addWidget(m_SpinBox);
}

QString IntegerSelectWidget::GetValueAsString() { return QString::number(m_SpinBox->value(), 10); }

RealSelectWidget::RealSelectWidget()
{
    m_DoubleSpinBox = new QDoubleSpinBox(this);
    m_Layout->addWidget(m_DoubleSpinBox);
}

// Keeps six significant digits: 1234.567 is written as 1234.57, and 1234567 as 1.23457e+06.
QString RealSelectWidget::GetValueAsString() { return QString::number(m_DoubleSpinBox->value(), 'g', 6); }

namespace {

// W is the widget class for one integer size. The string form of connect looks up signal and slot
// by signature at run time, so a mismatch shows up as a failed connection and not as a build
// error.
template <class W> ParameterSelectionWidget *Integer()
{
    auto *w = new W();
    QObject::connect(w->SpinBox(), SIGNAL(valueChanged(int)), w, SLOT(ValueChanged(int)));
    return w;
}

// As Integer, but the signatures take a double, matching the signal of QDoubleSpinBox.
template <class W> ParameterSelectionWidget *Real()
{
    auto *w = new W();
    QObject::connect(w->SpinBox(), SIGNAL(valueChanged(double)), w, SLOT(ValueChanged(double)));
    return w;
}

} // namespace

// The new widget has no parent, so the caller must place it in a layout or delete it. Null means
// the type has no input widget.
ParameterSelectionWidget *GetSelectionWidgetFromType(KRZScriptEngine *engine, int typeId, QString defaultValue)
{
    asITypeInfo *type = engine->GetTypeInfoById(typeId);
    // Types with type info are told apart by name, and the primitives further down by type id.
    if (type != nullptr) {
        const QString name = QString::fromUtf8(type->GetName());
        if (name == "Map") {
            return new MapSelectWidget(defaultValue);
        }
        if (name == "Shapes") {
            return new ShapeFileSelectWidget(defaultValue);
        }
        if (name == "GeoProjection") {
            return new GeoProjectionSelectWidget();
        }
        if (name == "Table") {
            return new TableSelectWidget();
        }
        if (name == "string") {
            auto *w = new StringSelectWidget();
            // The constructor does not connect the line edit, so without this typing would not
            // reach the widget's slot.
            QObject::connect(w->LineEdit(), &QLineEdit::textChanged, w, &StringSelectWidget::TextChanged);
            return w;
        }
        if (name == "PointCloud") {
            return new PointCloudSelectWidget();
        }
        if (name == "MapArray") {
            return new MapArraySelectWidget();
        }
        // A type with type info but none of these names stops here and never reaches the switch on
        // primitive ids.
        return nullptr;
    }
    switch (typeId) {
    case asTYPEID_BOOL: {
        auto *w = new BoolSelectWidget();
        QObject::connect(w->Switch(), &SwitchButton::valueChanged, w, &BoolSelectWidget::ValueChanged);
        return w;
    }
    case asTYPEID_INT8:
        return Integer<Int8SelectWidget>();
    case asTYPEID_INT16:
        return Integer<Int16SelectWidget>();
    case asTYPEID_INT32:
        return Integer<Int32SelectWidget>();
    case asTYPEID_INT64:
        return Integer<Int64SelectWidget>();
    case asTYPEID_UINT8:
        return Integer<UInt8SelectWidget>();
    case asTYPEID_UINT16:
        return Integer<UInt16SelectWidget>();
    case asTYPEID_UINT32:
        return Integer<UInt32SelectWidget>();
    case asTYPEID_UINT64:
        return Integer<UInt64SelectWidget>();
    case asTYPEID_FLOAT:
        return Real<FloatSelectWidget>();
    case asTYPEID_DOUBLE:
        return Real<DoubleSelectWidget>();
    default:
        return nullptr;
    }
}
