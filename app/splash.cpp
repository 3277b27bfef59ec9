/*
 * Shows the stored picture, or a white 677 by 140 area without one, inside a one-pixel dark grey
 * border, centred on the primary screen until CloseSoon closes and deletes it.
 */
#include "app/splash.h"

#include "ui/devicepicture.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

QPixmap Framed(const QImage& picture)
{
    const QSize size = picture.isNull() ? QSize(677, 140) : picture.size();
    QPixmap pixmap(size + QSize(2, 2));
    pixmap.fill(QColor(64, 64, 64));
    QPainter painter(&pixmap);
    if (picture.isNull())
        painter.fillRect(QRect(QPoint(1, 1), size), Qt::white);
    else
        painter.drawImage(1, 1, picture);
    return pixmap;
}

QPixmap StoredWordMark()
{
    QImage picture;
    LoadStoredPicture(SplashPicturePath, picture);
    return Framed(picture);
}

} // namespace

tSplash::tSplash()
    : QSplashScreen(StoredWordMark(),
                    Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred by the picture, the border around it.
        const QSize picture = pixmap().size() - QSize(2, 2);
        // The minus one puts the border outside the centred picture: 1920 wide less 677 halves to
        // 621, so the pixmap starts at 620.
        move(area.x() + (area.width() - picture.width()) / 2 - 1,
             area.y() + (area.height() - picture.height()) / 2 - 1);
    }
}

void tSplash::CloseSoon()
{
    // Deleted from the event loop, so main's QPointer then reads null.
    QTimer::singleShot(1, this, [this] {
        close();
        deleteLater();
    });
}

void tSplash::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press stops QSplashScreen's own hiding on a click.
    event->accept();
}
