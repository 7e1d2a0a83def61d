#include "interface/tools/toolparameterwidget.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>

#include <gdal.h>

#include "interface/widgets/switchbutton.h"
#include "scripting/scriptengine.h"

namespace {

QIcon AssetIconFile(const QString &name)
{
    return QIcon(QCoreApplication::applicationDirPath() + "/assets/" + name);
}

QToolButton *NewFileButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(AssetIconFile("fileopen.png"));
    return b;
}

// The chosen file, or empty when cancelled.
QString ChooseFile(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

} // namespace

ParameterSelectionWidget::ParameterSelectionWidget()
{
    m_Layout = new QHBoxLayout();
    m_Layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_Layout);
}

QString ScriptStringLiteral(const QString &path)
{
    QString out = path;
    out.replace('\\', "\\\\");
    out.replace('"', "\\\"");
    return out;
}

MapSelectWidget::MapSelectWidget(QString)
{
    m_LineEdit = new QLineEdit(this);
    m_LoadFromFile = NewFileButton(this);
    m_LoadFromViewLayer = new QToolButton(this);
    m_LoadFromConstant = new QToolButton(this);
    m_LoadFromConstant->setIcon(AssetIconFile("new.png"));
    m_Layout->addWidget(m_LineEdit);
    m_Layout->addWidget(m_LoadFromFile);
    m_Layout->addWidget(m_LoadFromViewLayer);
    m_Layout->addWidget(m_LoadFromConstant);
    connect(m_LoadFromFile, &QToolButton::clicked, this, &MapSelectWidget::LoadFileClicked);
    connect(m_LoadFromViewLayer, &QToolButton::clicked, this, &MapSelectWidget::LoadViewClicked);
    connect(m_LoadFromConstant, &QToolButton::clicked, this, &MapSelectWidget::LoadConstantClicked);
}

QString MapSelectWidget::GetValueAsString() { return m_LineEdit->text(); }

void MapSelectWidget::LoadFileClicked(bool)
{
    const QString path = ChooseFile(this, "Select the map:", dir, "*.map *.tif *.csf;;*.*");
    if (path.isEmpty()) {
        return;
    }
    // UTF-8, as GDAL reads file names on this system.
    GDALDatasetH data = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr,
                                   nullptr);
    if (data == nullptr) {
        QMessageBox::critical(this, "Kelvaroz", QString("File \"%1\" is not a supported raster map.").arg(path),
                              QMessageBox::Ok);
        return;
    }
    GDALClose(data);
    dir = QFileInfo(path).absolutePath();
    m_IsFile = true;
    m_LineEdit->setText("LoadMapAbsPath(\"" + ScriptStringLiteral(path) + "\")");
    emit OnValueChanged();
}

ShapeFileSelectWidget::ShapeFileSelectWidget(QString)
{
    m_LineEdit = new QLineEdit(this);
    m_LoadFromFile = NewFileButton(this);
    m_LoadFromViewLayer = new QToolButton(this);
    m_Layout->addWidget(m_LineEdit);
    m_Layout->addWidget(m_LoadFromFile);
    m_Layout->addWidget(m_LoadFromViewLayer);
    connect(m_LoadFromFile, &QToolButton::clicked, this, &ShapeFileSelectWidget::LoadFileClicked);
    connect(m_LoadFromViewLayer, &QToolButton::clicked, this, &ShapeFileSelectWidget::LoadViewClicked);
}

QString ShapeFileSelectWidget::GetValueAsString() { return m_LineEdit->text(); }

void ShapeFileSelectWidget::LoadFileClicked(bool)
{
    const QString path = ChooseFile(this, "Select the shapefile:", dir, "*.shp ;;*.*");
    if (path.isEmpty()) {
        return;
    }
    dir = QFileInfo(path).absolutePath();
    m_IsFile = true;
    m_LineEdit->setText("LoadVectorAbsPath(\"" + ScriptStringLiteral(path) + "\")");
    emit OnValueChanged();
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

QString RealSelectWidget::GetValueAsString() { return QString::number(m_DoubleSpinBox->value(), 'g', 6); }

namespace {

template <class W> ParameterSelectionWidget *Integer()
{
    auto *w = new W();
    QObject::connect(w->SpinBox(), SIGNAL(valueChanged(int)), w, SLOT(ValueChanged(int)));
    return w;
}

template <class W> ParameterSelectionWidget *Real()
{
    auto *w = new W();
    QObject::connect(w->SpinBox(), SIGNAL(valueChanged(double)), w, SLOT(ValueChanged(double)));
    return w;
}

} // namespace

ParameterSelectionWidget *GetSelectionWidgetFromType(KRZScriptEngine *engine, int typeId, QString defaultValue)
{
    asITypeInfo *type = engine->GetTypeInfoById(typeId);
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
            QObject::connect(w->LineEdit(), &QLineEdit::textChanged, w, &StringSelectWidget::TextChanged);
            return w;
        }
        if (name == "PointCloud") {
            return new PointCloudSelectWidget();
        }
        if (name == "MapArray") {
            return new MapArraySelectWidget();
        }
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
