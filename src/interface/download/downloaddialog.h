#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QToolButton>

// Asks for a URL, a destination file, a time-out and credentials.
// A cancelled dialog leaves m_Url empty.
class DownloadDialog : public QDialog
{
    Q_OBJECT

public:
    QString m_Url;
    QString m_File;
    QString m_Password;
    QString m_Username;
    bool do_time = false;
    int time = 0;

    QLineEdit *m_UrlEdit;
    QLineEdit *m_FileEdit;
    QToolButton *m_FileButton;
    QCheckBox *m_timeout;
    QSpinBox *m_time;
    QCheckBox *m_UseCredentials;
    QLineEdit *m_UserNameEdit;
    QLineEdit *m_PasswordEdit;
    QPushButton *okb;
    QPushButton *cancelb;

    QString m_Dir;

    explicit DownloadDialog(QString url, QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

public slots:
    void onOkClicked();
    void onCancelClicked();
    void OnFileOpen();
};
