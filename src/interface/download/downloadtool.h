#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QProgressBar>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "io/network/downloadmanager.h"

// One entry of the download list. As the task's requester it writes the finished body to the
// task's destination, and only then reports "Finished".
class DownloadWidget : public QWidget
{
    Q_OBJECT

public:
    QVBoxLayout *m_MainLayout;
    DownloadTask *m_Task;
    QProgressBar *m_ProgressBar;
    QLabel *m_SizeLabel;
    QLabel *m_StatusLabel;
    bool m_SetSize = false;

    explicit DownloadWidget(DownloadTask *task);
    ~DownloadWidget() override;

public slots:
    void OnDownloadStart(DownloadTask *task);
    void OnDownloadProgress(DownloadTask *task);
    void OnDownloadFinish(DownloadTask *task);
};

// The download panel: a search field above the list of downloads and an add action.
class DownloadManagerWidget : public QWidget
{
    Q_OBJECT

public:
    QLineEdit *m_SearchEdit;
    QListWidget *m_DownloadList;
    QVBoxLayout *m_MainLayout;
    QList<QListWidgetItem *> m_ListItems;
    QList<DownloadWidget *> m_ListWidgets;
    QList<QString> m_SearchText;
    DownloadManager *m_DownloadManager;

    explicit DownloadManagerWidget(QWidget *parent = nullptr);

    void AddDownloadTask(QString url, QString file, QString username, QString password, int timeout);
    DownloadWidget *AddDownloadTaskToList(DownloadTask *task);

public slots:
    void OnAddDownload(bool);
    void OnSearchChanged(QString text);
};
