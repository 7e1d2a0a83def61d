/*
 * Lists the engine's global script functions, filters them by search text and opens a form for the
 * one double-clicked. The constructor builds one row per function and appends to parallel lists of
 * items, widgets, functions and titles, so one index addresses the same function in each.
 * Searching, resizing and double-clicking rely on that shared index. Filtering hides rows instead
 * of removing them, which keeps the indices valid.
 */
#include "interface/tools/toolbrowser.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "interface/tools/tooldialog.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"

// The argument is moved into m_Function, so the body must read the member and not the parameter.
ToolWidget::ToolWidget(ScriptManager *sm, ScriptFunctionInfo function, QWidget *parent)
    : QWidget(parent), m_Function(std::move(function)), m_ScriptManager(sm)
{
    m_MainLayout = new QVBoxLayout(this);
    m_MainLayout->setContentsMargins(4, 2, 4, 2);
    m_MainLayout->setSpacing(1);
    auto *name = new QLabel(QString::fromUtf8(m_Function.Function->GetName()), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *declaration = new QLabel(QString::fromUtf8(m_Function.Function->GetDeclaration(true, false, true)), this);
    declaration->setTextFormat(Qt::PlainText);
    // Wrapping makes the label's height depend on its width, which ToolBrowser::eventFilter
    // queries through heightForWidth.
    declaration->setWordWrap(true);
    auto *description = new QLabel(m_Function.Description, this);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    m_MainLayout->addWidget(name);
    m_MainLayout->addWidget(declaration);
    if (!m_Function.Description.isEmpty()) {
        m_MainLayout->addWidget(description);
    } else {
        // The label is already a child of this widget, so outside the layout it would be drawn
        // over the other labels unless hidden.
        description->hide();
    }
}

ToolBrowser::ToolBrowser(ScriptManager *sm, DatabaseTool *dt, MapViewTool *mvt, QWidget *parent)
    : QWidget(parent), m_ScriptManager(sm), m_ScriptTool(dt), m_MapViewTool(mvt)
{
    m_MainLayout = new QVBoxLayout(this);
    m_SearchEdit = new QLineEdit(this);
    m_SearchEdit->setPlaceholderText("Search");
    m_ToolList = new QListWidget(this);
    // Entries wrap to the list's width instead of scrolling sideways.
    m_ToolList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is watched rather than the list because its width leaves out the frame and the
    // scroll bar.
    m_ToolList->viewport()->installEventFilter(this);
    m_MainLayout->addWidget(m_SearchEdit);
    m_MainLayout->addWidget(m_ToolList);

    for (const ScriptFunctionInfo &info : sm->m_Engine->GetGlobalFunctionList()) {
        auto *item = new QListWidgetItem(m_ToolList);
        // Created without a parent; setItemWidget below hands it to the list.
        auto *widget = new ToolWidget(sm, info);
        item->setSizeHint(widget->sizeHint());
        m_ToolList->setItemWidget(item, widget);
        m_ListItems.append(item);
        m_ListWidgets.append(widget);
        m_ListFunctions.append(info);
        // Name and description are joined so that a search can match either: "Slope Gradient of a
        // map" is found by "grad".
        m_Titles.append(QString::fromUtf8(info.Function->GetName()) + " " + info.Description);
    }
    m_ToolModel.setStringList(m_Titles);

    connect(m_SearchEdit, &QLineEdit::textChanged, this, &ToolBrowser::OnSearchChanged);
    connect(m_ToolList, &QListWidget::itemDoubleClicked, this, &ToolBrowser::ItemDoubleClicked);
}

bool ToolBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ToolList->viewport() && event->type() == QEvent::Resize) {
        const int width = m_ToolList->viewport()->width();
        for (int k = 0; k < m_ListItems.size(); k++) {
            m_ListItems.at(k)->setSizeHint(QSize(width, m_ListWidgets.at(k)->heightForWidth(width)));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolBrowser::OnSearchChanged(QString t)
{
    for (int k = 0; k < m_ListItems.size(); k++) {
        m_ListItems.at(k)->setHidden(!t.isEmpty() && !m_Titles.at(k).contains(t, Qt::CaseInsensitive));
    }
}

void ToolBrowser::ItemDoubleClicked(QListWidgetItem *i)
{
    // An item that is not in the list gives -1.
    const int k = m_ListItems.indexOf(i);
    if (k < 0) {
        return;
    }
    // exec blocks until the form closes, and the dialog is then destroyed with this scope.
    ToolDialog dialog(m_ScriptManager, m_MapViewTool, m_ListFunctions.at(k));
    dialog.exec();
}
