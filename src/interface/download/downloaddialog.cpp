#include "interface/download/downloaddialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "interface/widgets/labeledwidget.h"

DownloadDialog::DownloadDialog(QString url, QWidget *parent, Qt::WindowFlags f) : QDialog(parent, f)
{
    setWindowTitle(QStringLiteral("Add Download"));
    setMinimumSize(500, 300);

    m_Dir = QCoreApplication::applicationDirPath();
    m_Url = url;

    m_UrlEdit = new QLineEdit();
    m_UrlEdit->setText(url);
    m_FileEdit = new QLineEdit();
    m_FileButton = new QToolButton();
    m_FileButton->setIcon(QIcon(m_Dir + QStringLiteral("/assets/") + QStringLiteral("fileopen.png")));
    m_timeout = new QCheckBox(QStringLiteral("Timeout"));
    m_time = new QSpinBox();
    m_UseCredentials = new QCheckBox(QStringLiteral("Use credentials"));
    m_UserNameEdit = new QLineEdit();
    m_PasswordEdit = new QLineEdit();
    m_PasswordEdit->setEchoMode(QLineEdit::Password);
    okb = new QPushButton(QStringLiteral("Ok"));
    cancelb = new QPushButton(QStringLiteral("Cancel"));

    connect(m_FileButton, SIGNAL(pressed()), this, SLOT(OnFileOpen()));
    connect(okb, SIGNAL(clicked(bool)), this, SLOT(onOkClicked()));
    connect(cancelb, SIGNAL(clicked(bool)), this, SLOT(onCancelClicked()));

    auto *layout = new QVBoxLayout();
    layout->addWidget(new QLabel(QStringLiteral("URL")));
    layout->addWidget(m_UrlEdit);
    layout->addWidget(new QLabel(QStringLiteral("File")));
    layout->addWidget(new QWidgetHDuo(m_FileEdit, m_FileButton));
    layout->addWidget(new QWidgetHDuo(m_timeout, m_time));
    layout->addWidget(m_UseCredentials);
    layout->addWidget(new QWidgetHDuo(new QLabel(QStringLiteral("Username")), m_UserNameEdit));
    layout->addWidget(new QWidgetHDuo(new QLabel(QStringLiteral("Password")), m_PasswordEdit));
    layout->addWidget(new QWidgetHDuo(okb, cancelb));
    setLayout(layout);
}

void DownloadDialog::onOkClicked()
{
    m_Url = m_UrlEdit->text();
    m_File = m_FileEdit->text();
    m_Username = m_UserNameEdit->text();
    m_Password = m_PasswordEdit->text();
    time = m_time->value();
    do_time = m_timeout->isChecked();
    accept();
}

void DownloadDialog::onCancelClicked()
{
    m_Url.clear();
    reject();
}

void DownloadDialog::OnFileOpen()
{
    QString start = m_Dir;
    if (!m_FileEdit->text().isEmpty()) {
        start = QFileInfo(m_FileEdit->text()).absolutePath();
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Select file"), start, QStringLiteral("*.*"));
    if (!path.isEmpty()) {
        m_FileEdit->setText(path);
    }
}
