#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <QWidget>

#include "scripting/scriptcatalogue.h"

class DatabaseTool;
class MapViewTool;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QVBoxLayout;
class ScriptManager;

// One script function in the tool browser: name, declaration, description.
class ToolWidget : public QWidget
{
    Q_OBJECT

public:
    ToolWidget(ScriptManager *sm, ScriptFunctionInfo function, QWidget *parent = nullptr);

private:
    QVBoxLayout *m_MainLayout = nullptr;
    ScriptFunctionInfo m_Function;
    ScriptManager *m_ScriptManager = nullptr;
};

// A searchable list of the engine's global functions; a double-click opens
// the function's tool dialog.
class ToolBrowser : public QWidget
{
    Q_OBJECT

public:
    // Either tool may be null.
    ToolBrowser(ScriptManager *sm, DatabaseTool *dt, MapViewTool *mvt, QWidget *parent);

    QLineEdit *SearchEdit() const { return m_SearchEdit; }
    QListWidget *ToolList() const { return m_ToolList; }
    const QStringList &Titles() const { return m_Titles; }
    const QList<ScriptFunctionInfo> &Functions() const { return m_ListFunctions; }

    // The list's width changed: each entry's height follows its wrapped text.
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void OnSearchChanged(QString t);
    void ItemDoubleClicked(QListWidgetItem *i);

private:
    ScriptManager *m_ScriptManager = nullptr;
    DatabaseTool *m_ScriptTool = nullptr;
    MapViewTool *m_MapViewTool = nullptr;
    QStringListModel m_ToolModel;
    QLineEdit *m_SearchEdit = nullptr;
    QListWidget *m_ToolList = nullptr;
    QVBoxLayout *m_MainLayout = nullptr;
    QList<QListWidgetItem *> m_ListItems;
    QList<ToolWidget *> m_ListWidgets;
    QList<ScriptFunctionInfo> m_ListFunctions;
    QStringList m_Titles;
};
