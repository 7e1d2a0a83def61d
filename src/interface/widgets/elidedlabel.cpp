#include "interface/widgets/elidedlabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QResizeEvent>

void ElidedLabel::setElideMode(Qt::TextElideMode elideMode)
{
    m_elideMode = elideMode;
    m_cachedText.clear();
    update();
}

void ElidedLabel::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    m_cachedText.clear();
}

void ElidedLabel::paintEvent(QPaintEvent *e)
{
    if (m_elideMode == Qt::ElideNone) {
        QLabel::paintEvent(e);
        return;
    }
    updateCachedTexts();
    // Painted as the label paints plain text; swapping the label's own text here
    // would schedule the next paint from inside this one, for ever.
    QPainter p(this);
    drawFrame(&p);
    const int m = margin();
    const QRect area = contentsRect().adjusted(m, m, -m, -m);
    style()->drawItemText(&p, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), m_cachedElidedText, foregroundRole());
}

void ElidedLabel::updateCachedTexts()
{
    const QString txt = text();
    if (m_cachedText == txt && !m_cachedText.isNull()) {
        return;
    }
    m_cachedText = txt;
    const QFontMetrics fm(fontMetrics());
    m_cachedElidedText = fm.elidedText(text(), m_elideMode, width(), Qt::TextShowMnemonic);
    if (!m_cachedText.isEmpty()) {
        // Never narrower than one character and the three dots.
        const QString showing = m_cachedText.at(0) + QStringLiteral("...");
        setMinimumWidth(fm.horizontalAdvance(showing) + 1);
    }
}
