#pragma once

#include <QCompleter>
#include <QStringList>
#include <QStringListModel>
#include <QTableView>

class QDialog;
class QItemSelection;
class QLabel;
class QStandardItemModel;

// The completion list: one column of names, with the description of the
// highlighted or hovered entry in a small tool-tip window beside it.
class KRZScriptCompleterPopupView : public QTableView
{
    Q_OBJECT

public:
    KRZScriptCompleterPopupView();
    ~KRZScriptCompleterPopupView() override;

    // Shows the description of the entry at index; another column hides it.
    void showPopup(const QModelIndex &index);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QDialog *popup = nullptr;
    QLabel *popupLabel = nullptr;
    // One per row of the list, replaced at each update.
    QStringList descriptions;

public slots:
    void OnSelectionChanged(const QItemSelection &, const QItemSelection &) {}
    void UpdateToolTip() {}

protected:
    void hideEvent(QHideEvent *event) override;
};

// Completes the names of the engine's global functions, and the data files of
// the current folder, each with a description.
class KRZScriptCompleter : public QCompleter
{
    Q_OBJECT

public:
    KRZScriptCompleter(const QStringList &words, const QStringList &descriptions, QObject *parent = nullptr);
    ~KRZScriptCompleter() override;

    // Rebuilds the offered entries for the prefix word.
    void update(QString word);
    void SetDirectory(QString dir) { m_CurrentDir = dir; }
    QString word() const { return m_currentword; }
    void ShowPopup0();

    KRZScriptCompleterPopupView *PopupView() const { return tableView; }

public slots:
    void OnHighLighted(QModelIndex index);

private:
    QStringList m_list;
    QStringListModel m_model;
    QStandardItemModel *m_CompleterModel = nullptr;
    KRZScriptCompleterPopupView *tableView = nullptr;
    QString m_currentword;
    QStringList m_word;
    QStringList m_descriptions;
    QStringList m_wordu;
    QStringList m_descriptionsu;
    QString m_CurrentDir;
};
