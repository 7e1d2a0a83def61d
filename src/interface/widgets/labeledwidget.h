#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// A text label left of a widget, for forms built row by row. The label and the
// widget become children of the labelled widget and go with it.
class QLabeledWidget : public QWidget
{
    Q_OBJECT

public:
    QHBoxLayout *m_Layout;

    QLabeledWidget(QString name, QWidget *w) : QWidget(nullptr)
    {
        m_Layout = new QHBoxLayout();
        setLayout(m_Layout);
        m_Layout->addWidget(new QLabel(name), 0);
        m_Layout->addWidget(w, 0);
    }
};

// A text label above a widget; otherwise as QLabeledWidget.
class QVLabeledWidget : public QWidget
{
    Q_OBJECT

public:
    QVBoxLayout *m_Layout;

    QVLabeledWidget(QString name, QWidget *w) : QWidget(nullptr)
    {
        m_Layout = new QVBoxLayout();
        setLayout(m_Layout);
        m_Layout->addWidget(new QLabel(name), 0);
        m_Layout->addWidget(w, 0);
    }
};

// Two widgets side by side, the first on the left; both become children of the duo.
class QWidgetHDuo : public QWidget
{
public:
    QHBoxLayout *m_Layout;

    QWidgetHDuo(QWidget *a, QWidget *b) : QWidget(nullptr)
    {
        m_Layout = new QHBoxLayout();
        setLayout(m_Layout);
        m_Layout->addWidget(a, 0);
        m_Layout->addWidget(b, 0);
    }
};

// Two widgets one above the other, the first on top; both become children of the duo.
class QWidgetVDuo : public QWidget
{
public:
    QVBoxLayout *m_Layout;

    QWidgetVDuo(QWidget *a, QWidget *b) : QWidget(nullptr)
    {
        m_Layout = new QVBoxLayout();
        setLayout(m_Layout);
        m_Layout->addWidget(a, 0);
        m_Layout->addWidget(b, 0);
    }
};
