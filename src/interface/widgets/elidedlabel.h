#pragma once

#include <QLabel>

// A label that shortens its text with an ellipsis when it does not fit; it starts
// with Qt::ElideRight.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    ElidedLabel() = default;

    void setElideMode(Qt::TextElideMode elideMode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void updateCachedTexts();

    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    QString m_cachedElidedText;
    QString m_cachedText;
};
