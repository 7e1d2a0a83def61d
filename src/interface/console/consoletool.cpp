#include "interface/console/consoletool.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSizePolicy>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "scripting/scriptmanager.h"

ConsoleTool::ConsoleTool(QWidget *parent, ScriptManager *sm) : QWidget(parent), m_ScriptManager(sm)
{
    m_Console = new QPlainTextEdit(this);
    m_ConsoleLineEdit = new QLineEdit(this);

    m_Console->setWordWrapMode(QTextOption::NoWrap);
    m_Console->setMaximumHeight(1900);
    m_Console->clear();
    m_Console->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    connect(m_ConsoleLineEdit, SIGNAL(returnPressed()), this, SLOT(OnConsoleEnterPressed()));

    // Poll from the event loop, so messages logged before the console
    // existed show up once it runs.
    QTimer::singleShot(0, this, SLOT(UpdateConsole()));

    QVBoxLayout *layout = new QVBoxLayout;
    setLayout(layout);
    layout->addWidget(m_Console);
    layout->addWidget(m_ConsoleLineEdit);
}

static QString LevelPrefix(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("<font color=\"Red\">");
    case 1:
        return QStringLiteral("<font color=\"DeepPink\">");
    case 3:
    case 4:
        return QStringLiteral("<font color=#003399>");
    default:
        return QStringLiteral("<font color=#404040>");
    }
}

void ConsoleTool::UpdateConsole()
{
    // Take the messages under the log's lock; fill the view after it is released.
    const QList<LeveledMessage> messages = GetMessages();
    for (const LeveledMessage &m : messages) {
        m_Console->appendHtml(LevelPrefix(m.Level) + m.Message + QStringLiteral("</font>"));
    }
    QTimer::singleShot(0, this, SLOT(UpdateConsole()));
}

void ConsoleTool::OnConsoleEnterPressed()
{
    const QString text = m_ConsoleLineEdit->text();
    m_Console->appendPlainText(text);
    m_ConsoleLineEdit->setText(QString());
    if (m_ScriptManager != nullptr) {
        m_ScriptManager->RunCommand(text);
    }
}
