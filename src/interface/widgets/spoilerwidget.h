#pragma once

#include <QFrame>
#include <QGridLayout>
#include <QParallelAnimationGroup>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

// A collapsible section: a header with an arrow, a title and a rule, and a content
// area that opens and closes with a height animation. It starts collapsed.
class Spoiler : public QWidget
{
    Q_OBJECT

public:
    explicit Spoiler(const QString &title = "", const int animationDuration = 300, QWidget *parent = nullptr);

    // Installs the final content: the opened height is measured here, once.
    void setContentLayout(QLayout &contentLayout);

private:
    QGridLayout mainLayout;
    QToolButton toggleButton;
    QFrame headerLine;
    QParallelAnimationGroup toggleAnimation;
    QScrollArea contentArea;
    int animationDuration;
};
