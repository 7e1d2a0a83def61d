#pragma once

#include <QHBoxLayout>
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
