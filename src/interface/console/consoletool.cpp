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
    m_PollTimer.setSingleShot(true);
    m_PollTimer.setInterval(kPollMs);
    connect(&m_PollTimer, &QTimer::timeout, this, &ConsoleTool::UpdateConsole);
    QTimer::singleShot(0, this, SLOT(UpdateConsole()));
    SetMessageListener(this);

    QVBoxLayout *layout = new QVBoxLayout;
    setLayout(layout);
    layout->addWidget(m_Console);
    layout->addWidget(m_ConsoleLineEdit);
}

ConsoleTool::~ConsoleTool() { RemoveMessageListener(this); }

void ConsoleTool::OnMessageLogged()
{
    if (!m_PollQueued) {
        m_PollQueued = true;
        QMetaObject::invokeMethod(this, &ConsoleTool::UpdateConsole, Qt::QueuedConnection);
    }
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

void AppendLeveledMessages(QPlainTextEdit *view, const QList<LeveledMessage> &messages)
{
    for (const LeveledMessage &m : messages) {
        view->appendHtml(LevelPrefix(m.Level) + m.Message + QStringLiteral("</font>"));
    }
}

void ConsoleTool::UpdateConsole()
{
    m_PollQueued = false;
    // Take the messages under the log's lock; fill the view after it is released.
    AppendLeveledMessages(m_Console, GetMessages());
    // Restarting keeps one pending timer, however the poll was started.
    m_PollTimer.start();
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
