#pragma once

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>

#include "io/table/matrixtable.h"
#include "spatial/geo/geoprojection.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QToolButton;
class QTreeView;
class TreeModel;

// The projected coordinate systems of pcs.csv (column 0 the EPSG code, column 1
// the name; the first two rows are the file's header and source), filled once by
// the map view tab and read by the chooser.
extern MatrixTable KRZ_CRSTable;

// The modal chooser of a coordinate system: all projected systems (searchable
// by name), a "Recently Used" list kept in crsfeq.ini beside the program, and
// the generic system. exec() gives 1 when accepted; GetCurrentProjection() is
// then the choice.
class CRSSelectWidget : public QDialog
{
    Q_OBJECT

public:
    CRSSelectWidget();

    // epsg -99999: the code is taken from p (its geographic system).
    void SetCurrentCRS(GeoProjection p, int epsg);
    GeoProjection GetCurrentProjection() const { return m_CurrentProjection; }

    void LoadFreqCRSList();
    void UpdateFreqCRSList();
    void SetCurrentCRSFromCurrentIndex();
    void SetCurrentCRSFreqFromCurrentIndex();

    QGroupBox *m_MainWidget = nullptr;
    QGridLayout *m_MainLayout = nullptr;
    QLineEdit *m_SearchEdit = nullptr;
    QLabel *m_Selected = nullptr;
    QLabel *m_SelectedDescription = nullptr;
    QTreeView *m_TreeViewAll = nullptr;
    QTreeView *m_TreeViewFrequent = nullptr;
    QWidget *m_MenuBar = nullptr;
    QHBoxLayout *m_MenuLayout = nullptr;
    QToolButton *m_SelectButton = nullptr;
    QToolButton *m_SelectGenericButton = nullptr;
    QToolButton *m_CRSToProjectButton = nullptr;
    QSortFilterProxyModel *m_proxyModel = nullptr;
    TreeModel *m_DataModel = nullptr;
    TreeModel *m_DataModelFreq = nullptr;
    GeoProjection m_CurrentProjection;
    bool m_currentset = false;
    int m_currentmodel = 0;
    // Persistent: a later search re-filters and re-sorts the proxy, and the
    // click must still name the row the user clicked (or none once it is hidden).
    QPersistentModelIndex m_currentindex;
    QString m_PathFreq;
    QList<int> m_CRSFreqList;
    QList<int> m_CRSFreqGenList;

public slots:
    void OnSearchChanged(QString text);
    void OnSelect();
    void OnGeneric();
    void OnProjectAs();
    void onOkClicked();
    void onCancelClicked();
    void OnCRSModelClicked(QModelIndex index);
    void OnCRSModelDClicked(QModelIndex index);
    void OnCRSModelFreqClicked(QModelIndex index);
    void OnCRSModelFreqDClicked(QModelIndex index);

private:
    // Applies the code in column 1 of the clicked row of model.
    void ApplyCodeAt(const QAbstractItemModel *model);
    void WriteFreqFile(bool withCodes);
    // model: 0 the list of all systems, 1 the recent list.
    void StoreClick(const QModelIndex &index, int model);
};
