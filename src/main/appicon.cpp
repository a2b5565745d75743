#include "appicon.h"

#include <QDir>
#include <QIconEngine>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// The program's icon at each size: the PNG drawn for that size where there is one, else the
// scalable picture drawn at exactly the size asked for, never a picture of another size
// scaled, so that it is sharp at every scale of the screen.
class TAppIconEngine : public QIconEngine
{
public:
    TAppIconEngine() : scalable_(u":/icons/kartelo.svg"_s)
    {
        static const QRegularExpression sizeName(u"^(\\d+)x\\1$"_s);
        for (const QString &folder : QDir(u":/icons"_s).entryList(QDir::Dirs)) {
            const QRegularExpressionMatch match = sizeName.match(folder);
            if (!match.hasMatch())
                continue;
            const int side = match.captured(1).toInt();
            drawn_.addFile(u":/icons/%1/kartelo.png"_s.arg(folder), QSize(side, side));
            sizes_.append(QSize(side, side));
        }
        std::sort(sizes_.begin(), sizes_.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (sizes_.contains(size))
            return drawn_.pixmap(size, mode, state);
        return scalable_.pixmap(size, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap shown = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        shown.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, shown);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    QIconEngine *clone() const override { return new TAppIconEngine(*this); }
    QString key() const override { return u"kartelo"_s; }

private:
    QIcon scalable_;
    QIcon drawn_;
    QList<QSize> sizes_;
};

} // namespace

QIcon ApplicationIcon() { return QIcon(new TAppIconEngine); }

} // namespace kartelo
