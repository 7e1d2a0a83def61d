#include "interface/download/downloadtool.h"

#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>

#include "interface/download/downloaddialog.h"
#include "interface/widgets/labeledwidget.h"

namespace {

// URLs and destinations come from outside; they are shown, never interpreted as markup.
QLabel *PlainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

DownloadWidget::DownloadWidget(DownloadTask *task) : QWidget(nullptr), m_Task(task)
{
    m_MainLayout = new QVBoxLayout();
    m_MainLayout->setSizeConstraint(QLayout::SetFixedSize);
    setLayout(m_MainLayout);

    QLabel *name = PlainLabel(QUrl(task->Url).fileName(QUrl::FullyDecoded));
    QFont font = name->font();
    font.setPointSize(13);
    name->setFont(font);
    name->setMinimumSize(100, 20);
    m_MainLayout->addWidget(name);

    m_MainLayout->addWidget(
        new QWidgetHDuo(PlainLabel(QStringLiteral("url: ") + task->Url), PlainLabel(QStringLiteral("destination: ") + task->file)));

    m_StatusLabel = PlainLabel(QStringLiteral("Waiting to start.. "));
    m_SizeLabel = PlainLabel(QStringLiteral(" "));
    m_MainLayout->addWidget(new QWidgetHDuo(m_StatusLabel, m_SizeLabel));

    m_ProgressBar = new QProgressBar();
    m_MainLayout->addWidget(m_ProgressBar);
}

DownloadWidget::~DownloadWidget()
{
    // The task outlives its entry; its callbacks must not reach a deleted entry.
    if (m_Task != nullptr) {
        m_Task->m_CallBackStartSet = false;
        m_Task->m_CallBackProgressSet = false;
        m_Task->m_CallBackFinishedSet = false;
    }
}

void DownloadWidget::OnDownloadStart(DownloadTask *) {}

void DownloadWidget::OnDownloadProgress(DownloadTask *task)
{
    if (!m_SetSize) {
        m_StatusLabel->setText(QStringLiteral("Downloading..."));
        m_SetSize = true;
        // 64-bit sizes: files above 2 GiB must not wrap. An unknown size (-1) reads 0.
        const qint64 mb = task->bytes_total > 0 ? task->bytes_total / 1048576 : 0;
        m_SizeLabel->setText(QStringLiteral(" Total Size: ") + QString::number(mb) + QStringLiteral(" mb"));
    }
    // The bar counts KiB so that its int range holds files of up to 2 TiB.
    if (task->bytes_total < 0) {
        m_ProgressBar->setRange(0, 0);
        return;
    }
    const qint64 total = task->bytes_total / 1024;
    const qint64 received = qBound<qint64>(0, task->bytes_received / 1024, total);
    m_ProgressBar->setRange(0, static_cast<int>(qMin<qint64>(total, INT_MAX)));
    m_ProgressBar->setValue(static_cast<int>(qMin<qint64>(received, INT_MAX)));
}

void DownloadWidget::OnDownloadFinish(DownloadTask *task)
{
    // Written through a temporary file that is renamed into place only when complete, so a
    // failed download leaves nothing new and an existing file untouched.
    bool ok = task->Download != nullptr && task->Download->error() == QNetworkReply::NoError;
    if (ok) {
        QSaveFile out(task->file);
        ok = out.open(QIODevice::WriteOnly) && out.write(task->m_Data) == task->m_Data.size() && out.commit();
    }
    m_StatusLabel->setText(ok ? QStringLiteral("Finished") : QStringLiteral("Error"));
    // The panel's tasks are done with here: the body would otherwise stay in memory for
    // the rest of the pass. Deferred, since the reply is still signalling the task.
    m_Task = nullptr;
    if (task->Download != nullptr) {
        task->Download->deleteLater();
        task->Download = nullptr;
    }
    task->deleteLater();
}

DownloadManagerWidget::DownloadManagerWidget(QWidget *parent) : QWidget(parent)
{
    m_SearchEdit = new QLineEdit();
    m_DownloadList = new QListWidget();
    m_MainLayout = new QVBoxLayout();
    m_DownloadManager = CDownloadManager;

    auto *add = new QPushButton(QStringLiteral("Add Download"));
    m_MainLayout->addWidget(new QWidgetHDuo(m_SearchEdit, add));
    m_MainLayout->addWidget(m_DownloadList);
    setLayout(m_MainLayout);

    connect(m_SearchEdit, SIGNAL(textChanged(QString)), this, SLOT(OnSearchChanged(QString)));
    connect(add, SIGNAL(clicked(bool)), this, SLOT(OnAddDownload(bool)));
}

void DownloadManagerWidget::OnAddDownload(bool)
{
    auto *dialog = new DownloadDialog(m_SearchEdit->text(), this);
    // Closing the window or pressing Escape rejects without clearing the URL: that is a
    // cancel too.
    const int result = dialog->exec();
    if (result != QDialog::Accepted || dialog->m_Url.isEmpty()) {
        delete dialog;
        return;
    }
    const int timeout = dialog->do_time ? dialog->time : -1;
    AddDownloadTask(dialog->m_Url, dialog->m_File, dialog->m_Username, dialog->m_Password, timeout);
    delete dialog;
}

void DownloadManagerWidget::AddDownloadTask(QString url, QString file, QString username, QString password,
                                            int timeout)
{
    auto *task = new DownloadTask(url, file, username, password, timeout);
    if (!task->canbesaved) {
        delete task;
        QMessageBox::warning(this, QStringLiteral("Download"),
                             QStringLiteral("This location can not be used to save a file: ") + file);
        return;
    }
    DownloadWidget *entry = AddDownloadTaskToList(task);
    task->SetCallBackStart(&DownloadWidget::OnDownloadStart, entry);
    task->SetCallBackProgress(&DownloadWidget::OnDownloadProgress, entry);
    task->SetCallBackFinished(&DownloadWidget::OnDownloadFinish, entry);
    if (m_DownloadManager != nullptr) {
        m_DownloadManager->AddDownload(task);
    }
}

DownloadWidget *DownloadManagerWidget::AddDownloadTaskToList(DownloadTask *task)
{
    auto *item = new QListWidgetItem();
    auto *entry = new DownloadWidget(task);
    item->setSizeHint(entry->sizeHint());
    m_DownloadList->insertItem(m_DownloadList->count(), item);
    m_DownloadList->setItemWidget(item, entry);
    m_ListItems.append(item);
    m_SearchText.append(task->Url + QStringLiteral(" ") + task->file);
    return entry;
}

void DownloadManagerWidget::OnSearchChanged(QString text)
{
    for (int i = 0; i < m_ListItems.size(); ++i) {
        const bool show = text.isEmpty() || m_SearchText.at(i).contains(text, Qt::CaseInsensitive);
        m_ListItems.at(i)->setHidden(!show);
    }
}
