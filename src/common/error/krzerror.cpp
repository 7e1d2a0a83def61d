#include "common/error/krzerror.h"

#include <cstdio>

#include <QByteArray>
#include <QMutexLocker>
#include <QThread>

QList<QString> *Messages = nullptr;
QList<int> *Levels = nullptr;
QMutex *MessageMutex = nullptr;
QList<QString> *Messages_ALL = nullptr;
QList<int> *Levels_ALL = nullptr;
QMutex *MessageMutex_ALL = nullptr;

QList<QString> *MessagesS = nullptr;
QList<int> *LevelsS = nullptr;
QMutex *MessageMutexS = nullptr;
QList<QString> *MessagesSTD = nullptr;
QList<int> *LevelsSTD = nullptr;
QMutex *MessageMutexSTD = nullptr;

namespace {

// Constant-initialised, so a message logged at any time finds it.
QBasicMutex ListenerMutex;
MessageListener *Listener = nullptr;
QThread *ListenerThread = nullptr;

void TellListener()
{
    QMutexLocker lock(&ListenerMutex);
    if (Listener != nullptr && QThread::currentThread() == ListenerThread) {
        Listener->OnMessageLogged();
    }
}

} // namespace

void SetMessageListener(MessageListener *listener)
{
    QMutexLocker lock(&ListenerMutex);
    Listener = listener;
    ListenerThread = QThread::currentThread();
}

void RemoveMessageListener(MessageListener *listener)
{
    QMutexLocker lock(&ListenerMutex);
    if (Listener == listener) {
        Listener = nullptr;
        ListenerThread = nullptr;
    }
}

void InitMessages()
{
    Messages = new QList<QString>();
    Levels = new QList<int>();
    MessageMutex = new QMutex();
    Messages_ALL = new QList<QString>();
    Levels_ALL = new QList<int>();
    MessageMutex_ALL = new QMutex();
}

void InitMessagesS()
{
    MessagesS = new QList<QString>();
    LevelsS = new QList<int>();
    MessageMutexS = new QMutex();
    MessagesSTD = new QList<QString>();
    LevelsSTD = new QList<int>();
    MessageMutexSTD = new QMutex();
}

void AddMessage(QString message, int level)
{
    // One write per line: stdio's own stream lock keeps lines from
    // different threads whole, without a lock of ours.
    QByteArray line = QByteArray::number(level);
    line += "   ";
    line += message.toUtf8();
    line += '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);

    if (MessageMutex != nullptr) {
        QMutexLocker lock(MessageMutex);
        if (Messages != nullptr && Levels != nullptr) {
            Messages->append(message);
            Levels->append(level);
            Messages_ALL->append(message);
            Levels_ALL->append(level);
        }
    }
    TellListener();
}

static void AppendTo(QMutex *mutex, QList<QString> *messages, QList<int> *levels,
                     const QString &message, int level)
{
    if (mutex == nullptr) {
        return;
    }
    QMutexLocker lock(mutex);
    if (messages != nullptr && levels != nullptr) {
        messages->append(message);
        levels->append(level);
    }
}

void AddMessageS(QString message, int level)
{
    AppendTo(MessageMutexS, MessagesS, LevelsS, message, level);
    AppendTo(MessageMutexSTD, MessagesSTD, LevelsSTD, message, level);
}

static QList<LeveledMessage> TakeFrom(QMutex *mutex, QList<QString> *messages, QList<int> *levels)
{
    QList<LeveledMessage> result;
    if (mutex == nullptr) {
        return result;
    }
    QMutexLocker lock(mutex);
    if (messages != nullptr && levels != nullptr) {
        result.reserve(messages->size());
        for (int i = 0; i < messages->size(); ++i) {
            LeveledMessage m;
            m.Message = messages->at(i);
            m.Level = levels->at(i);
            result.append(m);
        }
        messages->clear();
        levels->clear();
    }
    return result;
}

QList<LeveledMessage> GetMessages()
{
    return TakeFrom(MessageMutex, Messages, Levels);
}

QList<LeveledMessage> GetMessagesS()
{
    return TakeFrom(MessageMutexS, MessagesS, LevelsS);
}

QList<LeveledMessage> GetMessagesSTD()
{
    return TakeFrom(MessageMutexSTD, MessagesSTD, LevelsSTD);
}
