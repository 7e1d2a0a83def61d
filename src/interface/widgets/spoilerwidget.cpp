/*
 * Folds content by animating heights in one parallel group: the widget's own minimum and maximum,
 * and the content area's maximum. The constructor builds the collapsed state and the animations,
 * but their ranges come from setContentLayout, which has to run before a click can open anything.
 */
#include "interface/widgets/spoilerwidget.h"

#include <QPropertyAnimation>

Spoiler::Spoiler(const QString &title, const int animationDuration, QWidget *parent)
    : QWidget(parent), toggleAnimation(this), animationDuration(animationDuration)
{
    toggleButton.setStyleSheet("QToolButton { border: none; }");
    toggleButton.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggleButton.setArrowType(Qt::ArrowType::RightArrow);
    toggleButton.setText(title);
    toggleButton.setCheckable(true);
    toggleButton.setChecked(false);

    headerLine.setFrameShape(QFrame::HLine);
    headerLine.setFrameShadow(QFrame::Sunken);
    headerLine.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    contentArea.setStyleSheet("QScrollArea { background-color: white; border: none; }");
    contentArea.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    contentArea.setMaximumHeight(0);
    contentArea.setMinimumHeight(0);

    // The order matters: setContentLayout gives the last animation the content's range and the
    // ones before it the whole widget's.
    toggleAnimation.addAnimation(new QPropertyAnimation(this, "minimumHeight"));
    toggleAnimation.addAnimation(new QPropertyAnimation(this, "maximumHeight"));
    toggleAnimation.addAnimation(new QPropertyAnimation(&contentArea, "maximumHeight"));

    mainLayout.setVerticalSpacing(0);
    mainLayout.setContentsMargins(0, 0, 0, 0);
    mainLayout.addWidget(&toggleButton, 0, 0, 1, 1, Qt::AlignLeft);
    mainLayout.addWidget(&headerLine, 0, 2, 1, 1);
    mainLayout.addWidget(&contentArea, 1, 0, 1, 3);
    setLayout(&mainLayout);

    connect(&toggleButton, &QToolButton::clicked, this, [this](const bool checked) {
        toggleButton.setArrowType(checked ? Qt::ArrowType::DownArrow : Qt::ArrowType::RightArrow);
        // Collapsing replays the same ranges backward. A click during a run reverses it from the
        // height reached, since start() does nothing while running.
        toggleAnimation.setDirection(checked ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        toggleAnimation.start();
    });
}

void Spoiler::setContentLayout(QLayout &contentLayout)
{
    // QWidget refuses a second layout, so the old one goes first; passing the layout already
    // installed would leave a dangling reference.
    delete contentArea.layout();
    contentArea.setLayout(&contentLayout);
    // While collapsed the content's maximum is 0, leaving the header's height. With a header of 20
    // and content of 100, the widget runs from 20 to 120 and the content area from 0 to 100.
    const int collapsedHeight = sizeHint().height() - contentArea.maximumHeight();
    const int contentHeight = contentLayout.sizeHint().height();
    const int last = toggleAnimation.animationCount() - 1;
    for (int i = 0; i <= last; ++i) {
        auto *animation = static_cast<QPropertyAnimation *>(toggleAnimation.animationAt(i));
        // Every animation, the content area's too, runs for the given duration.
        animation->setDuration(animationDuration);
        if (i < last) {
            animation->setStartValue(collapsedHeight);
            animation->setEndValue(collapsedHeight + contentHeight);
        } else {
            animation->setStartValue(0);
            animation->setEndValue(contentHeight);
        }
    }
}
