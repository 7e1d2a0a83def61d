/*
 * Fills the chooser's two lists and turns a click in either into the current projection. A click
 * stores only the row and the list it came from; Select or a double click then reads the code in
 * column 1, resolves it and hands the result to SetCurrentCRS, which updates the labels, the
 * recent codes and their file. The search box works on a proxy over the full list, while the
 * recent list shows its model directly. Both lists are put together in the constructor, so
 * KRZ_CRSTable must be filled before, and a newly picked code is listed as recent only in the next
 * dialog.
 */
#include "interface/widgets/crsselectwidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QTextStream>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "interface/widgets/okcancelrow.h"
#include "interface/widgets/treemodel.h"

MatrixTable KRZ_CRSTable;

namespace {

const int kUnsetEPSG = -99999;
// Limits the file, not m_CRSFreqList. New codes go to the front, so with ten stored and one added
// the last of the eleven is not written.
const int kFreqFileCodes = 10;

// One row of the text given to TreeModel. ApplyCodeAt trims the code it reads back, so the blanks
// around the tab do not disturb parsing.
QString Line(const QString &name, const QString &code)
{
    return name + " \t " + code + "\n";
}

} // namespace

CRSSelectWidget::CRSSelectWidget() : QDialog(nullptr)
{
    // Kept apart from m_CRSFreqList: these head the recent list in every dialog without having to
    // be in the file.
    m_CRSFreqGenList = {4326, 4322, 4760};
    m_PathFreq = QCoreApplication::applicationDirPath() + "/crsfeq" + ".ini";

    auto *layout = new QVBoxLayout();
    setLayout(layout);
    m_MainWidget = new QGroupBox("CRS Selection");
    m_MainLayout = new QGridLayout();
    m_MainWidget->setLayout(m_MainLayout);
    m_Selected = new QLabel("Current: ");
    m_SelectedDescription = new QLabel("Description");
    m_SelectedDescription->setWordWrap(true);
    m_MenuBar = new QWidget();
    m_MenuLayout = new QHBoxLayout();
    m_MenuBar->setLayout(m_MenuLayout);
    m_TreeViewAll = new QTreeView();
    m_TreeViewFrequent = new QTreeView();

    // Needs m_PathFreq, and must come before the recent rows are built from m_CRSFreqList below.
    LoadFreqCRSList();

    QString all;
    for (int r = 2; r < KRZ_CRSTable.GetNumberOfRows(); ++r) {
        all += Line(KRZ_CRSTable.GetValueStringQ(r, 1), KRZ_CRSTable.GetValueStringQ(r, 0));
    }
    QString recent;
    // The fixed codes come first, then the stored ones in file order. A code that resolves to no
    // valid system gets no row but stays in m_CRSFreqList, and so in the file.
    for (const QList<int> *codes : {&m_CRSFreqGenList, &m_CRSFreqList}) {
        for (int code : *codes) {
            const GeoProjection p = GeoProjection::GetFromEPSG(code);
            if (p.IsValid()) {
                // GetName gives "KRZ_GENERIC" for the generic system and nothing for an empty one.
                recent += Line(p.GetName(), QString::number(code));
            }
        }
    }

    m_DataModel = new TreeModel(all, "CRS Name", "EPSG Code", this);
    m_DataModelFreq = new TreeModel(recent, "CRS Name", "EPSG Code", this);
    m_proxyModel = new QSortFilterProxyModel(this);
    m_proxyModel->setSourceModel(m_DataModel);
    m_TreeViewAll->setModel(m_proxyModel);
    m_TreeViewFrequent->setModel(m_DataModelFreq);

    // Never placed in a layout: the project system is not set from here.
    m_CRSToProjectButton = new QToolButton(this);
    m_CRSToProjectButton->setText("Set as project CRS");
    m_CRSToProjectButton->hide();
    m_SelectButton = new QToolButton();
    m_SelectButton->setText("Select");
    m_SelectGenericButton = new QToolButton();
    m_SelectGenericButton->setText("Set as Generic");
    m_SearchEdit = new QLineEdit();

    m_MenuLayout->addWidget(m_SelectButton);
    m_MenuLayout->addSpacing(10);
    m_MenuLayout->addWidget(m_SelectGenericButton);
    m_MenuLayout->addSpacing(10);
    int row = 0;
    m_MainLayout->addWidget(m_SearchEdit, row++, 0);
    m_MainLayout->addWidget(m_TreeViewAll, row++, 0);
    m_MainLayout->addWidget(new QLabel("Recently Used"), row++, 0);
    m_MainLayout->addWidget(m_TreeViewFrequent, row++, 0);
    m_MainLayout->addWidget(m_MenuBar, row++, 0);
    m_MainLayout->addWidget(m_Selected, row++, 0);
    m_MainLayout->addWidget(m_SelectedDescription, row++, 0);
    layout->addWidget(m_MainWidget);

    connect(m_TreeViewAll, &QTreeView::clicked, this, &CRSSelectWidget::OnCRSModelClicked);
    connect(m_TreeViewAll, &QTreeView::doubleClicked, this, &CRSSelectWidget::OnCRSModelDClicked);
    connect(m_TreeViewFrequent, &QTreeView::clicked, this, &CRSSelectWidget::OnCRSModelFreqClicked);
    connect(m_TreeViewFrequent, &QTreeView::doubleClicked, this, &CRSSelectWidget::OnCRSModelFreqDClicked);
    connect(m_SelectButton, &QToolButton::pressed, this, &CRSSelectWidget::OnSelect);
    connect(m_SelectGenericButton, &QToolButton::pressed, this, &CRSSelectWidget::OnGeneric);
    connect(m_CRSToProjectButton, &QToolButton::pressed, this, &CRSSelectWidget::OnProjectAs);
    connect(m_SearchEdit, &QLineEdit::textChanged, this, &CRSSelectWidget::OnSearchChanged);

    layout->addWidget(OkCancelRow(this, &CRSSelectWidget::onOkClicked, &CRSSelectWidget::onCancelClicked));
}

// Rewrites the whole file, with the section line alone when withCodes is false. If it cannot be
// opened nothing is reported, and the codes last only as long as this dialog.
void CRSSelectWidget::WriteFreqFile(bool withCodes)
{
    QFile f(m_PathFreq);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return;
    }
    QTextStream out(&f);
    out << "[Frequent CRS]\n";
    if (withCodes) {
        for (int i = 0; i < m_CRSFreqList.size() && i < kFreqFileCodes; ++i) {
            out << m_CRSFreqList.at(i) << "\n";
        }
    }
}

// Takes one code per line and passes over section lines and anything that is not an integer. Codes
// are appended without clearing m_CRSFreqList, so a second call would list them twice. When the
// file cannot be read, one with just the section line is written.
void CRSSelectWidget::LoadFreqCRSList()
{
    QFile f(m_PathFreq);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.startsWith("[")) {
                continue;
            }
            bool ok = false;
            const int code = line.toInt(&ok);
            if (ok) {
                m_CRSFreqList.append(code);
            }
        }
        // f is still in scope when UpdateFreqCRSList rewrites the same path, so it is closed
        // first.
        f.close();
    } else {
        WriteFreqFile(false);
    }
    UpdateFreqCRSList();
}

void CRSSelectWidget::UpdateFreqCRSList()
{
    WriteFreqFile(true);
}

// Shows p and makes it the result of the dialog, then records its code. Generic and invalid
// systems also become current but leave the recent list and its file untouched.
void CRSSelectWidget::SetCurrentCRS(GeoProjection p, int epsg)
{
    if (epsg == kUnsetEPSG) {
        epsg = p.GetEPSG();
    }
    m_CurrentProjection = p;
    // Both texts are "KRZ_GENERIC" for the generic system and empty for an empty one.
    m_Selected->setText("Current: " + p.GetName());
    m_SelectedDescription->setText("Description: " + p.GetWKT());
    if (!p.IsValid() || p.IsGeneric()) {
        return;
    }
    // A code already listed keeps its place. With 3857, 4326 stored, picking 25832 gives 25832,
    // 3857, 4326; picking 4326 after that changes nothing.
    if (epsg > 0 && !m_CRSFreqList.contains(epsg)) {
        m_CRSFreqList.prepend(epsg);
    }
    UpdateFreqCRSList();
}

// Only the row of the click counts, so clicking the name works as well as clicking the code. model
// must be the one the clicked view shows: after a search, proxy rows no longer match those of
// m_DataModel. Text that is no number, or a code without a valid, specific system, is logged and
// shown in a box, and the current projection stays as it was.
void CRSSelectWidget::ApplyCodeAt(const QAbstractItemModel *model)
{
    if (!m_currentindex.isValid()) {
        // The clicked row is no longer listed.
        return;
    }
    const QString text = model->data(model->index(m_currentindex.row(), 1), Qt::DisplayRole).toString();
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    if (ok) {
        const GeoProjection p = GeoProjection::GetFromEPSG(code);
        if (p.IsValid() && !p.IsGeneric()) {
            SetCurrentCRS(p, code);
            return;
        }
    }
    const QString message = "Could not parse EPSG code: " + text;
    AddMessage(message, 0);
    QMessageBox::critical(nullptr, "Error", message, QMessageBox::Ok);
}

void CRSSelectWidget::SetCurrentCRSFromCurrentIndex()
{
    ApplyCodeAt(m_proxyModel);
}

void CRSSelectWidget::SetCurrentCRSFreqFromCurrentIndex()
{
    ApplyCodeAt(m_DataModelFreq);
}

// Looks for the text anywhere in the name, ignoring case and taking it literally rather than as a
// pattern; an empty search lists everything again. The rows left are ordered by the code column.
void CRSSelectWidget::OnSearchChanged(QString text)
{
    m_proxyModel->setFilterKeyColumn(0);
    m_proxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxyModel->setFilterFixedString(text);
    m_proxyModel->sort(1, Qt::AscendingOrder);
}

void CRSSelectWidget::OnSelect()
{
    if (!m_currentset) {
        return;
    }
    if (m_currentmodel == 1) {
        SetCurrentCRSFreqFromCurrentIndex();
    } else {
        SetCurrentCRSFromCurrentIndex();
    }
}

void CRSSelectWidget::OnGeneric()
{
    SetCurrentCRS(GeoProjection::GetGeneric(), kUnsetEPSG);
}

void CRSSelectWidget::OnProjectAs() {}

// A row that was clicked but not applied is not taken over here; the result is what SetCurrentCRS
// last set.
void CRSSelectWidget::onOkClicked()
{
    accept();
}

// Picks made before cancelling stay in m_CurrentProjection and in the recent file, so the caller
// has to check the result of exec().
void CRSSelectWidget::onCancelClicked()
{
    reject();
}

// Both lists share these fields, so the last click in either decides what OnSelect applies.
void CRSSelectWidget::StoreClick(const QModelIndex &index, int model)
{
    m_currentindex = index;
    m_currentset = true;
    m_currentmodel = model;
}

void CRSSelectWidget::OnCRSModelClicked(QModelIndex index)
{
    StoreClick(index, 0);
}

void CRSSelectWidget::OnCRSModelDClicked(QModelIndex index)
{
    StoreClick(index, 0);
    SetCurrentCRSFromCurrentIndex();
}

void CRSSelectWidget::OnCRSModelFreqClicked(QModelIndex index)
{
    StoreClick(index, 1);
}

void CRSSelectWidget::OnCRSModelFreqDClicked(QModelIndex index)
{
    StoreClick(index, 1);
    SetCurrentCRSFreqFromCurrentIndex();
}
