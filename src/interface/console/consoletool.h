#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class ScriptManager;

// The "Console" tab: shows the log in colour and passes typed lines to the
// script manager's command interpreter.
class ConsoleTool : public QWidget
{
    Q_OBJECT
public:
    ConsoleTool(QWidget *parent, ScriptManager *sm);

public slots:
    // Drains the pending log messages into the view and re-arms itself.
    void UpdateConsole();
    void OnConsoleEnterPressed();

private:
    QPlainTextEdit *m_Console = nullptr;
    QLineEdit *m_ConsoleLineEdit = nullptr;
    ScriptManager *m_ScriptManager = nullptr;
};
