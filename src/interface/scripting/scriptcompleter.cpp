/*
 * Offers completions for script function names and data files, with a description window beside
 * the list. Each update filters the names and the folder's files by the typed prefix, refills the
 * model and hands the view a description list in the same order. The view finds a description by
 * row number alone, so rows and descriptions must change together. Keyboard highlighting and mouse
 * hovering both end in the view's showPopup.
 */
#include "interface/scripting/scriptcompleter.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <iostream>

KRZScriptCompleterPopupView::KRZScriptCompleterPopupView() : QTableView(nullptr)
{
    // Mouse events over the entries go to the viewport, not to the table itself, so the filter has
    // to sit there. Tracking delivers moves while no button is held.
    viewport()->installEventFilter(this);
    setMouseTracking(true);
    popup = new QDialog(this, Qt::ToolTip);
    auto *layout = new QVBoxLayout(popup);
    popupLabel = new QLabel(popup);
    popupLabel->setWordWrap(true);
    popupLabel->setTextFormat(Qt::RichText);
    layout->addWidget(popupLabel);
    popup->installEventFilter(this);
}

KRZScriptCompleterPopupView::~KRZScriptCompleterPopupView() { popup->hide(); }

void KRZScriptCompleterPopupView::showPopup(const QModelIndex &index)
{
    // An invalid index has column -1, so it hides the window as well.
    if (index.column() != 0) {
        popup->hide();
        return;
    }
    const QRect r = visualRect(index);
    // The window is top-level and needs screen coordinates, hence the mapping from the viewport.
    popup->move(viewport()->mapToGlobal(r.bottomRight()));
    // A row beyond the list of descriptions gets an empty text.
    popupLabel->setText(descriptions.value(index.row()));
    // 300 wide, as high as the text needs at that width (a dialog reports
    // no height for a width of its own).
    popup->setFixedWidth(300);
    const int h = popup->layout()->hasHeightForWidth() ? popup->layout()->totalHeightForWidth(300) : -1;
    popup->setFixedHeight(h > 0 ? h : popup->sizeHint().height());
    popup->show();
}

bool KRZScriptCompleterPopupView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QModelIndex index = indexAt(static_cast<QMouseEvent *>(event)->pos());
            if (index.isValid()) {
                showPopup(index);
            } else {
                popup->hide();
            }
        } else if (event->type() == QEvent::Leave) {
            popup->hide();
        }
    } else if (watched == popup && event->type() == QEvent::Leave) {
        popup->hide();
    }
    return QTableView::eventFilter(watched, event);
}

void KRZScriptCompleterPopupView::hideEvent(QHideEvent *event)
{
    // The description is a window of its own and is not hidden along with the table's child
    // widgets.
    popup->hide();
    QTableView::hideEvent(event);
}

KRZScriptCompleter::KRZScriptCompleter(const QStringList &words, const QStringList &descriptions, QObject *parent)
    : QCompleter(parent), m_list(words), m_word(words), m_descriptions(descriptions)
{
    for (int i = 0; i < words.size(); i++) {
        m_wordu.append(words.at(i));
        // A missing description becomes an empty string, which keeps both lists equally long, so
        // update can index them with the same i.
        m_descriptionsu.append(descriptions.value(i));
    }
    connect(this, SIGNAL(highlighted(QModelIndex)), this, SLOT(OnHighLighted(QModelIndex)));

    m_CompleterModel = new QStandardItemModel(words.size(), 1, this);
    for (int i = 0; i < words.size(); i++) {
        m_CompleterModel->setItem(i, 0, new QStandardItem(words.at(i)));
    }
    setModel(m_CompleterModel);
    setCompletionColumn(0);

    tableView = new KRZScriptCompleterPopupView();
    tableView->horizontalHeader()->hide();
    tableView->verticalHeader()->hide();
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setShowGrid(false);
    tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableView->horizontalHeader()->setStretchLastSection(true);
    // The completer owns its popup from here on.
    setPopup(tableView);
    tableView->setColumnHidden(1, true);
    // Connected after setPopup, which gives the view its model and with it the selection model
    // used here.
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, tableView,
            &KRZScriptCompleterPopupView::OnSelectionChanged);
}

KRZScriptCompleter::~KRZScriptCompleter() = default;

void KRZScriptCompleter::update(QString word)
{
    QStringList names;
    QStringList descriptions;
    for (int i = 0; i < m_wordu.size(); i++) {
        if (m_wordu.at(i).startsWith(word, caseSensitivity())) {
            names.append(m_wordu.at(i));
            descriptions.append(m_descriptionsu.at(i));
        }
    }

    // Hiding a visible list also closes the description window through hideEvent, before the rows
    // it refers to are replaced.
    tableView->hide();
    std::cout << "complete dir " << m_CurrentDir.toStdString() << std::endl;

    QStringList files;
    if (!m_CurrentDir.isEmpty()) {
        // These name filters ignore case by default, so "A.SHP" is found too. Whether the prefix
        // test below ignores case depends on the completer's own setting.
        const QStringList found = QDir(m_CurrentDir).entryList(
            {"*.shp", "*.map", "*.tif", "*.tbl", "*.csv", "*.las"}, QDir::Files, QDir::Unsorted);
        for (const QString &f : found) {
            if (f.startsWith(word, caseSensitivity())) {
                files.append(f);
                // A file is described by its path. Files follow the names in both lists: after 2
                // matching names, the first file is row 2 and its path is descriptions[2].
                descriptions.append(m_CurrentDir + QDir::separator() + f);
            }
        }
    }

    // Clearing drops the columns along with the rows, so both counts are set again.
    m_CompleterModel->clear();
    m_CompleterModel->setColumnCount(1);
    m_CompleterModel->setRowCount(names.size() + files.size());
    const QStringList rows = names + files;
    for (int i = 0; i < rows.size(); i++) {
        m_CompleterModel->setItem(i, 0, new QStandardItem(rows.at(i)));
    }
    tableView->descriptions = descriptions;
    m_model.setStringList(names);
    m_currentword = word;

    tableView->show();
    complete();
    // The rows were chosen with this prefix and the same case rule, so filtering by it from the
    // start of the entry drops none, and view rows keep matching the descriptions.
    setCompletionPrefix(word);
}

void KRZScriptCompleter::ShowPopup0()
{
    if (tableView->model() != nullptr) {
        // With an empty list this index is invalid, and showPopup then hides the window.
        tableView->showPopup(tableView->model()->index(0, 0));
    }
}

void KRZScriptCompleter::OnHighLighted(QModelIndex index) { tableView->showPopup(index); }
