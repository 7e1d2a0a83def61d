#pragma once

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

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
