#pragma once

#include <QTimer>
#include <QWidget>

#include "common/error/krzerror.h"

class QLineEdit;
class QPlainTextEdit;
class ScriptManager;

// Appends each message to view as one HTML line: a font tag by level (0 Red,
// 1 DeepPink, 3 and 4 #003399, any other #404040), the text unescaped, "</font>".
void AppendLeveledMessages(QPlainTextEdit *view, const QList<LeveledMessage> &messages);

// The "Console" tab: shows the log in colour and passes typed lines to the
// script manager's command interpreter. It polls the log every kPollMs, and
// at once when a message is logged on its own (the GUI) thread.
class ConsoleTool : public QWidget, private MessageListener
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 50;

    ConsoleTool(QWidget *parent, ScriptManager *sm);
    ~ConsoleTool() override;

public slots:
    // Drains the pending log messages into the view and re-arms itself.
    void UpdateConsole();
    void OnConsoleEnterPressed();

private:
    void OnMessageLogged() override;

    QTimer m_PollTimer;
    // A poll is queued for a message logged on the GUI thread; one is enough
    // for any number of messages.
    bool m_PollQueued = false;
    QPlainTextEdit *m_Console = nullptr;
    QLineEdit *m_ConsoleLineEdit = nullptr;
    ScriptManager *m_ScriptManager = nullptr;
};
