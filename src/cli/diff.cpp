// diff A B: what changed from one set to another, kind by kind and card by card.
#include "cardfields.h"
#include "cardmanager.h"
#include "console.h"
#include "csvcodec.h"
#include "csvset.h"
#include "exitcode.h"
#include "setfile.h"
#include "verbs.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// A text as shown: in double quotes with \", \\, \r, \n, \t and \xNN for other control
// characters, or {hex:...} when its bytes do not convert to Unicode and back unchanged.
QString Shown(const AnsiString &text)
{
    if (!RoundTripsThroughUnicode(text) || ToAnsi(FromAnsi(text)) != text)
        return csv::HexCell(text);
    QString shown = u"\""_s;
    for (const QChar c : FromAnsi(text)) {
        switch (c.unicode()) {
        case u'"':
            shown += u"\\\""_s;
            break;
        case u'\\':
            shown += u"\\\\"_s;
            break;
        case u'\r':
            shown += u"\\r"_s;
            break;
        case u'\n':
            shown += u"\\n"_s;
            break;
        case u'\t':
            shown += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                shown += u"\\x%1"_s.arg(c.unicode(), 2, 16, QChar(u'0'));
            else
                shown += c;
        }
    }
    return shown + u'"';
}

QString ShownPicture(const TBitmap &picture)
{
    if (picture.Empty())
        return u"none"_s;
    const QString described = csv::DescribePicture(picture);
    return described.mid(1, described.size() - 2); // without the braces
}

// How many pixels of two pictures of the same size differ, decoded a band of rows at a time.
qint64 DifferentPixels(const TBitmap &a, const TBitmap &b)
{
    const int width = a.Width(), height = a.Height();
    const int band = std::max(1, (4 << 20) / std::max(1, width)); // about 16 MB of pixels a side
    qint64 different = 0;
    for (int top = 0; top < height; top += band) {
        const QRect rect(0, top, width, std::min(band, height - top));
        const QImage left = a.DecodeRegion(rect), right = b.DecodeRegion(rect);
        for (int y = 0; y < rect.height(); ++y) {
            const QRgb *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
            const QRgb *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
            for (int x = 0; x < width; ++x)
                different += qRgb(qRed(l[x]), qGreen(l[x]), qBlue(l[x])) != qRgb(qRed(r[x]), qGreen(r[x]), qBlue(r[x]));
        }
    }
    return different;
}

// Collects the lines of the report; each heading is printed before the first line under it.
class Report
{
public:
    // Opens a heading at the indent; it shows only when a line follows under it.
    void Heading(int indent, const QString &text)
    {
        headings_.resize(indent);
        headings_.append(text);
        shown_ = std::min(shown_, qsizetype(indent));
    }
    void Line(int indent, const QString &text)
    {
        for (qsizetype i = shown_; i < std::min(qsizetype(indent), headings_.size()); ++i)
            text_ += QString(i * 2, u' ') + headings_[i] + u'\n';
        shown_ = std::min(qsizetype(indent), headings_.size());
        text_ += QString(indent * 2, u' ') + text + u'\n';
    }
    void Change(int indent, const QString &field, const QString &before, const QString &after)
    {
        Line(indent, u"%1: %2 -> %3"_s.arg(field, before, after));
    }
    void Picture(int indent, const QString &field, const TBitmap &a, const TBitmap &b)
    {
        if (a.Empty() && b.Empty())
            return;
        if (!a.Empty() && !b.Empty() && a.ToBytes() == b.ToBytes())
            return;
        QString change = u"%1: %2 -> %3"_s.arg(field, ShownPicture(a), ShownPicture(b));
        if (!a.Empty() && !b.Empty() && a.Width() == b.Width() && a.Height() == b.Height()) {
            const qint64 pixels = DifferentPixels(a, b);
            change += pixels == 0 ? u" (the same pixels)"_s
                                  : u" (%1 of %2 pixels differ)"_s.arg(pixels).arg(qint64(a.Width()) * a.Height());
        }
        Line(indent, change);
    }
    bool Empty() const { return text_.isEmpty(); }
    const QString &Text() const { return text_; }

private:
    QStringList headings_;
    qsizetype shown_ = 0; // headings already printed
    QString text_;
};

void CompareCards(Report &report, const TCard &a, const TCard &b)
{
    if (a.Name != b.Name)
        report.Change(2, u"Name"_s, Shown(a.Name), Shown(b.Name));
    report.Picture(2, u"Bitmap"_s, a.Bitmap, b.Bitmap);
    for (const auto &[name, field] : kCardNumbers)
        if (a.*field != b.*field)
            report.Change(2, QString::fromUtf16(name), QString::number(a.*field), QString::number(b.*field));
    for (const auto &[name, field] : kCardAttributes)
        if (a.*field != b.*field)
            report.Change(2, QString::fromUtf16(name), QString::number(a.*field), QString::number(b.*field));
    if (a.Msg != b.Msg)
        report.Change(2, u"Msg"_s, Shown(a.Msg), Shown(b.Msg));
}

QString CardCount(qsizetype cards) { return cards == 1 ? u"1 card"_s : u"%1 cards"_s.arg(cards); }

void CompareKinds(Report &report, const TCardHolder &a, const TCardHolder &b)
{
    if (a.Name != b.Name)
        report.Change(1, u"Name"_s, Shown(a.Name), Shown(b.Name));
    for (qsizetype c = 0; c < std::max(a.Count(), b.Count()); ++c) {
        if (c >= b.Count()) {
            report.Line(1, u"card %1 %2: removed"_s.arg(c + 1).arg(Shown(a.Items(c)->Name)));
        } else if (c >= a.Count()) {
            report.Line(1, u"card %1 %2: added"_s.arg(c + 1).arg(Shown(b.Items(c)->Name)));
        } else {
            report.Heading(1, u"card %1 %2"_s.arg(c + 1).arg(Shown(a.Items(c)->Name)));
            CompareCards(report, *a.Items(c), *b.Items(c));
        }
    }
}

} // namespace

int Diff(const QStringList &args)
{
    if (args.size() != 2 || args[0].startsWith(u"--"_s) || args[1].startsWith(u"--"_s)) {
        PrintError(Usage());
        return kExitUsage;
    }
    TCardManager a, b;
    if (const int status = LoadSet(args[0], a); status != kExitOk)
        return status;
    if (const int status = LoadSet(args[1], b); status != kExitOk)
        return status;

    Report report;
    report.Picture(0, u"BackBitmap"_s, a.BackBitmap, b.BackBitmap);
    report.Picture(0, u"MaskBitmap"_s, a.MaskBitmap, b.MaskBitmap);
    for (qsizetype k = 0; k < std::max(a.Count(), b.Count()); ++k) {
        if (k >= b.Count()) {
            report.Line(
                0,
                u"kind %1 %2: removed, %3"_s.arg(k + 1).arg(Shown(a.Items(k)->Name), CardCount(a.Items(k)->Count())));
        } else if (k >= a.Count()) {
            report.Line(
                0, u"kind %1 %2: added, %3"_s.arg(k + 1).arg(Shown(b.Items(k)->Name), CardCount(b.Items(k)->Count())));
        } else {
            report.Heading(0, u"kind %1 %2"_s.arg(k + 1).arg(Shown(a.Items(k)->Name)));
            CompareKinds(report, *a.Items(k), *b.Items(k));
        }
    }
    if (report.Empty())
        return kExitOk;
    WriteOut(report.Text().toUtf8());
    return kExitDiffer;
}

} // namespace kartelo::cli
