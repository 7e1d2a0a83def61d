/*
 * Takes over Qt's process-wide message handler for its lifetime and sorts messages by category:
 * those starting with "qt.modeltest" are stored, the others go to the handler that was installed
 * before. The handler is a plain function without an object, so it finds the collector through a
 * static pointer, which has room for one at a time.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace krztest {

// Collects what QAbstractItemModelTester reports in its Warning mode while this
// object lives (other messages pass on), so that a test can say which findings
// are expected.
class ModelTesterFindings
{
public:
    ModelTesterFindings()
    {
        // Set before the handler is installed, so that the first message already finds its
        // collector; the destructor undoes both in reverse order.
        Current() = this;
        m_Previous = qInstallMessageHandler(&ModelTesterFindings::Handle);
    }
    ~ModelTesterFindings()
    {
        qInstallMessageHandler(m_Previous);
        Current() = nullptr;
    }
    ModelTesterFindings(const ModelTesterFindings &) = delete;
    ModelTesterFindings &operator=(const ModelTesterFindings &) = delete;

    QStringList Texts() const
    {
        QMutexLocker lock(&m_Mutex);
        return m_Texts;
    }

private:
    static ModelTesterFindings *&Current()
    {
        static ModelTesterFindings *current = nullptr;
        return current;
    }
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        ModelTesterFindings *self = Current();
        if (self != nullptr && context.category != nullptr &&
            QByteArray(context.category).startsWith("qt.modeltest")) {
            QMutexLocker lock(&self->m_Mutex);
            self->m_Texts << text;
            return;
        }
        if (self != nullptr && self->m_Previous != nullptr) {
            self->m_Previous(type, context, text);
        }
    }

    QtMessageHandler m_Previous = nullptr;
    mutable QMutex m_Mutex;
    QStringList m_Texts;
};

} // namespace krztest
