#pragma once

#include <QList>
#include <QMutex>
#include <QString>

// One message taken from the log.
struct LeveledMessage
{
    QString Message;
    int Level = 0;
};

// The process-wide log. Levels: 0 error, 2 status, 3 detail.
// Main channel: echoed to standard output, pending list for the console, history.
extern QList<QString> *Messages;
extern QList<int> *Levels;
extern QMutex *MessageMutex;
extern QList<QString> *Messages_ALL;
extern QList<int> *Levels_ALL;
extern QMutex *MessageMutex_ALL;

// Script channel: not echoed; two pending lists for the two script consoles.
extern QList<QString> *MessagesS;
extern QList<int> *LevelsS;
extern QMutex *MessageMutexS;
extern QList<QString> *MessagesSTD;
extern QList<int> *LevelsSTD;
extern QMutex *MessageMutexSTD;

void InitMessages();
void InitMessagesS();

// Safe from any thread, also before InitMessages (then it only echoes).
void AddMessage(QString message, int level);
void AddMessageS(QString message, int level);

// Told of each main-channel message logged on the thread that set it, so that
// a view of the log can show it without polling fast (the console).
class MessageListener
{
public:
    virtual void OnMessageLogged() = 0;

protected:
    ~MessageListener() = default;
};

// The one listener, bound to the calling thread; replaces any earlier one.
void SetMessageListener(MessageListener *listener);
// Clears the listener when it is `listener`.
void RemoveMessageListener(MessageListener *listener);

// Take and empty the pending messages of a list pair, oldest first.
QList<LeveledMessage> GetMessages();
QList<LeveledMessage> GetMessagesS();
QList<LeveledMessage> GetMessagesSTD();
