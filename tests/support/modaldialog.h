#pragma once

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace krztest {

// Answers the next modal dialog of type T: arm it before the call that opens the
// dialog (QColorDialog::getColor, QInputDialog::getText, QFileDialog, QMessageBox,
// or any QDialog run with exec()). A timer polls for the active modal widget and
// hands it to `act` once, at most about `ms` milliseconds long. The returned flag
// tells whether the dialog was seen.
template <typename T>
std::shared_ptr<bool> WhenModal(std::function<void(T *)> act, std::shared_ptr<bool> seen = std::make_shared<bool>(false),
                                int ms = 10000)
{
    auto *poll = new QTimer();
    auto tries = std::make_shared<int>(0);
    const int maxTries = ms / 20;
    QObject::connect(poll, &QTimer::timeout, [poll, act, tries, seen, maxTries]() {
        T *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (w != nullptr || ++*tries > maxTries) {
            poll->stop();
            poll->deleteLater();
            if (w != nullptr) {
                *seen = true;
                act(w);
            }
        }
    });
    poll->start(20);
    return seen;
}

// The colour dialog picks `c`; an invalid colour cancels it.
inline std::shared_ptr<bool> AnswerColorDialog(QColor c)
{
    return WhenModal<QColorDialog>([c](QColorDialog *d) {
        if (c.isValid()) {
            d->setCurrentColor(c);
            d->accept();
        } else {
            d->reject();
        }
    });
}

// The text prompt is given `text` and accepted, or cancelled.
inline std::shared_ptr<bool> AnswerTextInput(QString text, bool accept)
{
    return WhenModal<QInputDialog>([text, accept](QInputDialog *d) {
        d->setTextValue(text);
        if (accept) {
            d->accept();
        } else {
            d->reject();
        }
    });
}

// Chooses `path` in an open or save file dialog; an empty path cancels it.
inline void ChooseInFileDialog(QFileDialog *d, const QString &path)
{
    if (path.isEmpty()) {
        d->reject();
        return;
    }
    // The folder first: a whole path given to a save dialog is not taken as it stands.
    const QFileInfo info(path);
    d->setDirectory(info.absolutePath());
    d->selectFile(info.fileName());
    // A focused name field keeps its text through selectFile (the save dialog's default name).
    if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        edit->setText(info.fileName());
    }
    // accept() is protected in QFileDialog; through the base it still runs the dialog's own.
    static_cast<QDialog *>(d)->accept();
}

// The file dialog chooses `path`; an empty path cancels it. `title`, when given, receives its caption.
inline std::shared_ptr<bool> AnswerFileDialog(QString path, std::shared_ptr<QString> title = nullptr)
{
    return WhenModal<QFileDialog>([path, title](QFileDialog *d) {
        if (title != nullptr) {
            *title = d->windowTitle();
        }
        ChooseInFileDialog(d, path);
    });
}

// The open-files dialog chooses `paths` (all in one folder), then runs `after`
// (a test may take a file away before the caller looks at it).
inline std::shared_ptr<bool> AnswerFilesDialog(QStringList paths, std::function<void()> after = nullptr)
{
    return WhenModal<QFileDialog>([paths, after](QFileDialog *d) {
        QStringList names;
        for (const QString &p : paths) {
            names << "\"" + QFileInfo(p).fileName() + "\"";
        }
        d->setDirectory(QFileInfo(paths.first()).absolutePath());
        if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            edit->setText(names.join(" "));
        }
        static_cast<QDialog *>(d)->accept();
        if (after) {
            after();
        }
    });
}

// The message box is closed with `button`; `text`, when given, receives its text.
inline std::shared_ptr<bool> AnswerMessageBox(QMessageBox::StandardButton button, std::shared_ptr<QString> text = nullptr)
{
    return WhenModal<QMessageBox>([button, text](QMessageBox *box) {
        if (text != nullptr) {
            *text = box->text();
        }
        QAbstractButton *b = box->button(button);
        if (b != nullptr) {
            b->click();
        } else {
            box->reject();
        }
    });
}

} // namespace krztest
