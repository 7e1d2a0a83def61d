/*
 * Builds the ports, settings rows and saved form of the loop nodes from a variable count and a
 * list with one type index per variable. Each concrete constructor calls BuildRows itself, because
 * that calls the virtual AddTopRows, which a call from the base constructor would not dispatch to
 * the subclass. A change of type or count in the widget updates the fields and then calls Reset,
 * whereas restore refills the fields and rebuilds the rows in place.
 */
#include "interface/visualscripting/loopfunctionmodel.h"

#include "common/error/krzerror.h"
#include "interface/visualscripting/programflowmodel.h"
#include "interface/widgets/labeledwidget.h"

#include <QComboBox>
#include <QJsonValue>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <climits>
#include <iostream>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

// Index k of a saved loop: a type outside the list becomes "Table".
int CheckedTypeIndex(const QString &node, int index, int size, int fallback)
{
    if (index >= 0 && index < size) {
        return index;
    }
    AddMessage(node + ": type index " + QString::number(index) + " is not a known type; using " +
                   QString::number(fallback),
               0);
    return fallback;
}

} // namespace

LoopNodeModel::LoopNodeModel(QList<QString> types, int count_default, QList<int> intypes)
    : m_Types(std::move(types)), m_IndexTypes(std::move(intypes)), m_Count(count_default)
{
    // Makes the list as long as the count: a count of 3 with indexes {0} gives {0, 3, 3}. The max
    // below lets the trimming stop at an empty list when the count is negative.
    while (m_IndexTypes.size() < m_Count) {
        m_IndexTypes.append(3);
    }
    while (m_IndexTypes.size() > std::max(0, m_Count)) {
        m_IndexTypes.removeLast();
    }
    m_Widget = new QGroupBox();
    m_Layout = new QVBoxLayout();
    m_Widget->setLayout(m_Layout);
    KeepWidget(m_Widget);
}

unsigned int LoopNodeModel::nPorts(PortType type) const
{
    // Two loop variables give 5 inputs and 4 outputs.
    return unsigned(2 * m_Count + (type == PortType::In ? 1 : 0));
}

std::shared_ptr<QtNodes::NodeDataType> LoopNodeModel::dataType(PortType type, PortIndex index) const
{
    if (type == PortType::None) {
        return std::make_shared<QtNodes::NodeDataType>("Map", "Map");
    }
    // The limit port has to be caught before the division: with two variables it is port 4, and 4
    // / 2 names a variable 2 that does not exist, which TypeAt would read as type index 0.
    if (type == PortType::In && index == 2 * m_Count) {
        return GetDataFromTypeName(LimitType());
    }
    return GetDataFromTypeName(TypeAt(index / 2));
}

QString LoopNodeModel::portCaption(PortType type, PortIndex index) const
{
    if (type == PortType::None) {
        return {};
    }
    if (type == PortType::In && index == 2 * m_Count) {
        return LimitWord() + " (" + LimitType() + ")";
    }
    const QString t = " (" + TypeAt(index / 2) + ")";
    if (index % 2 == 1) {
        return "Loop" + t;
    }
    return (type == PortType::In ? "In" : "Out") + t;
}

void LoopNodeModel::BuildRows()
{
    // Deleting a layout item does not delete its widget, so both are deleted here; otherwise the
    // old rows would stay in the group box.
    while (QLayoutItem *item = m_Layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    AddTopRows();
    for (int k = 0; k < m_Count; k++) {
        auto *box = new QComboBox();
        box->addItems(m_Types);
        box->setCurrentIndex(m_IndexTypes.at(k));
        // Connected after setCurrentIndex, so filling the box does not call Reset. The index is
        // stored first because Reset hands over this node with its fields as they stand.
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, k](int index) {
            m_IndexTypes[k] = index;
            Reset();
        });
        m_Layout->addWidget(new QWidgetHDuo(new QLabel("Type " + QString::number(k)), box));
    }
    auto *plus = new QToolButton();
    plus->setText("+");
    auto *minus = new QToolButton();
    minus->setText("-");
    // Plus takes a node without variables to 1, and minus stops at 1. The type list keeps its old
    // length here; the constructor pads or trims it when it is given the new count.
    connect(plus, &QToolButton::pressed, this, [this] {
        m_Count = std::max(1, m_Count + 1);
        Reset();
    });
    connect(minus, &QToolButton::pressed, this, [this] {
        m_Count = std::max(1, m_Count - 1);
        Reset();
    });
    m_Layout->addWidget(new QWidgetHDuo(plus, minus));
    m_Layout->update();
}

QJsonObject LoopNodeModel::save() const
{
    QJsonObject o = FunctionalNodeModel::save();
    o["count"] = m_Count;
    for (int k = 0; k < m_Count; k++) {
        // Written as a string because restore reads it with toString; a JSON number would come
        // back as index 0. value() also gives 0 where the list is still shorter than the count.
        o["type_" + QString::number(k)] = QString::number(m_IndexTypes.value(k));
    }
    return o;
}

void LoopNodeModel::restore(QJsonObject const &p)
{
    // Runs before anything is changed, and before BuildRows, whose top rows show what the subclass
    // has read.
    if (!RestoreOwn(p)) {
        return;
    }
    int count = p["count"].toInt();
    if (count < 0) {
        AddMessage(name() + ": loop variable count " + QString::number(count) + " is negative; using 0", 0);
        count = 0;
    }
    m_Count = count;
    m_IndexTypes.clear();
    for (int k = 0; k < m_Count; k++) {
        // A missing key reads as index 0, while an index outside the list becomes 3.
        const int index = p["type_" + QString::number(k)].toString().toInt();
        m_IndexTypes.append(CheckedTypeIndex(name(), index, m_Types.size(), 3));
    }
    BuildRows();
}

LoopFunctionModel::LoopFunctionModel(QList<QString> types, std::function<void(LoopFunctionModel *)> reset,
                                     int count_default, QList<int> intypes, int iterations)
    : LoopNodeModel(std::move(types), count_default, std::move(intypes)), m_Iterations(iterations),
      m_FuncReset(std::move(reset))
{
    BuildRows();
}

std::unique_ptr<QtNodes::NodeDataModel> LoopFunctionModel::clone() const
{
    return std::make_unique<LoopFunctionModel>(m_Types, m_FuncReset, m_Count, m_IndexTypes, m_Iterations);
}

void LoopFunctionModel::AddTopRows()
{
    auto *spin = new QSpinBox();
    spin->setMinimum(1);
    spin->setMaximum(INT_MAX);
    spin->setValue(m_Iterations);
    // The iteration count does not affect the ports, so it is stored without a Reset.
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { m_Iterations = v; });
    m_Layout->addWidget(new QWidgetHDuo(new QLabel("Iterations "), spin));
}

QJsonObject LoopFunctionModel::save() const
{
    QJsonObject o = LoopNodeModel::save();
    o["iterations"] = m_Iterations;
    return o;
}

bool LoopFunctionModel::RestoreOwn(QJsonObject const &p)
{
    if (!p.contains("count") || !p.contains("iterations")) {
        return false;
    }
    m_Iterations = p["iterations"].toInt();
    return true;
}

WhileFunctionModel::WhileFunctionModel(QList<QString> types, std::function<void(WhileFunctionModel *)> reset,
                                       int count_default, QList<int> intypes)
    : LoopNodeModel(std::move(types), count_default, std::move(intypes)), m_FuncReset(std::move(reset))
{
    BuildRows();
}

std::unique_ptr<QtNodes::NodeDataModel> WhileFunctionModel::clone() const
{
    return std::make_unique<WhileFunctionModel>(m_Types, m_FuncReset, m_Count, m_IndexTypes);
}

bool WhileFunctionModel::RestoreOwn(QJsonObject const &p)
{
    if (!p.contains("count")) {
        return false;
    }
    std::cout << p["count"].toInt() << " reset node " << std::endl;
    return true;
}
