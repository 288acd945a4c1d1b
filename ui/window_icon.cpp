#include "ui/window_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace twinlook {

namespace {

// One page with a folded corner and four text lines, in a 64 x 64 design grid.
void drawPage(QPainter& p, const QRectF& r, const QColor& edge, const QColor& lines) {
    const qreal fold = r.width() * 0.3;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(edge, 2.5));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(lines, 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + r.height() * (0.32 + 0.16 * i);
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4 - (i % 2) * 5, y));
    }
}

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    drawPage(p, QRectF(4, 6, 30, 44), QColor(0, 0, 192), QColor(120, 120, 220));
    drawPage(p, QRectF(30, 14, 30, 44), QColor(192, 0, 0), QColor(220, 120, 120));
    // The check mark: the two pages agree.
    p.setPen(QPen(QColor(0, 150, 0), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(14, 42), QPointF(26, 54), QPointF(52, 24)}));
    return pixmap;
}

} // namespace

QIcon twinlookIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        icon.addPixmap(drawIcon(size));
    }
    return icon;
}

} // namespace twinlook
