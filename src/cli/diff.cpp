// diff A B: what changed from one set to another, kind by kind and card by card.
#include "cardfields.h"
#include "cardmanager.h"
#include "console.h"
#include "csvcodec.h"
#include "csvset.h"
#include "exitcode.h"
#include "outputfile.h"
#include "setfile.h"
#include "stream.h"
#include "verbs.h"

#include <QCryptographicHash>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// A text longer than this is shown by its length and an excerpt: the file allows texts of up to
// 2 GB, and a whole one in the report would cost several times its size to convert and print.
constexpr size_t kLongText = 1024;
// The bytes of an excerpt of a long text: its start, and the neighbourhood of a difference.
constexpr size_t kExcerpt = 48;
constexpr size_t kBeforeDifference = 16;

QString Shown(const AnsiString &text);

// Where the code page 932 character holding the byte at `at` begins (a lead byte and the byte
// after it make one character), found by walking the text from its start.
size_t CharacterStart(const AnsiString &text, size_t at)
{
    size_t start = 0;
    while (start < text.size()) {
        const auto b = uint8_t(text[start]);
        const size_t length = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
        if (start + length > at)
            break;
        start += length;
    }
    return std::min(start, at);
}

// At most kExcerpt bytes of the text from the character holding byte `from`, ending on a
// whole character; marked with ... where the text goes on.
QString Excerpt(const AnsiString &text, size_t from)
{
    const size_t start = CharacterStart(text, std::min(from, text.size()));
    size_t end = std::min(text.size(), start + kExcerpt);
    if (end < text.size())
        end = std::max(start, CharacterStart(text, end));
    const AnsiString piece = text.substr(start, end - start);
    return (start > 0 ? u"..."_s : QString()) + Shown(piece) + (end < text.size() ? u"..."_s : QString());
}

QString Length(size_t bytes) { return bytes == 1 ? u"1 byte"_s : u"%1 bytes"_s.arg(qulonglong(bytes)); }

// A text as shown: in double quotes with \", \\, \r, \n, \t and \xNN for other control
// characters (DEL and the C1 controls too), or {hex:...} when its bytes do not convert to
// Unicode and back unchanged. A long text shows its beginning and its length.
QString Shown(const AnsiString &text)
{
    if (text.size() > kLongText)
        return u"%1 (%2)"_s.arg(Excerpt(text, 0), Length(text.size()));
    if (!SurvivesEditing(text))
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
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                shown += u"\\x%1"_s.arg(c.unicode(), 2, 16, QChar(u'0'));
            else
                shown += c;
        }
    }
    return shown + u'"';
}

// A change of a text: both whole, or when either is long, their lengths and where they first
// differ, counted in bytes from 1, with the text around that place on both sides.
QString ShownTextChange(const AnsiString &a, const AnsiString &b)
{
    if (a.size() <= kLongText && b.size() <= kLongText)
        return u"%1 -> %2"_s.arg(Shown(a), Shown(b));
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const size_t at = size_t(left - a.begin());
    const size_t from = at > kBeforeDifference ? at - kBeforeDifference : 0;
    return u"%1 -> %2, first difference at byte %3: %4 -> %5"_s.arg(Length(a.size()), Length(b.size()))
        .arg(qulonglong(at + 1))
        .arg(Excerpt(a, from), Excerpt(b, from));
}

QString ShownPicture(const TBitmap &picture)
{
    if (picture.Empty())
        return u"none"_s;
    const QString described = csv::DescribePicture(picture);
    return described.mid(1, described.size() - 2); // without the braces
}

// A stream that keeps only a digest of what is written to it.
class DigestStream : public TStream
{
public:
    qint64 Read(void *, qint64) override { return 0; }
    qint64 Write(const void *buffer, qint64 count) override
    {
        hash_.addData(QByteArrayView(static_cast<const char *>(buffer), count));
        size_ += count;
        return count;
    }
    qint64 Position() const override { return size_; }
    qint64 Size() const override { return size_; }
    QByteArray Result() const { return hash_.result(); }

private:
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    qint64 size_ = 0;
};

// Whether the two pictures store the same bytes, found without making a copy of either.
bool SameBytes(const TBitmap &a, const TBitmap &b)
{
    if (a.Contents() == b.Contents())
        return true;
    DigestStream left, right;
    a.WriteToStream(left);
    b.WriteToStream(right);
    return left.Size() == right.Size() && left.Result() == right.Result();
}

// The rows of a picture decoded one after another from the bottom up, the order run-length data
// is stored in, so that it is walked once whatever the picture's size.
class BottomUpRows
{
public:
    explicit BottomUpRows(const TBitmap &picture) : picture_(picture), width_(picture.Width())
    {
        const TBmpImage &image = *picture.Data();
        if (image.Form == BmpForm::Compressed) {
            data_ = image.RleData();
            rle4_ = image.Compression == 2;
        }
        row_.resize(width_);
    }

    // The next row up, width pixels.
    const QRgb *Next()
    {
        const int y = picture_.Height() - 1 - next_++;
        if (data_.isNull()) {
            line_ = picture_.DecodeRegion(QRect(0, y, width_, 1));
            return reinterpret_cast<const QRgb *>(line_.constScanLine(0));
        }
        // Pixels the runs skip keep colour 0, as in a whole decoded picture.
        std::fill(row_.begin(), row_.end(), Colour(0));
        const auto *u = reinterpret_cast<const unsigned char *>(data_.data());
        const qsizetype n = data_.size();
        const auto put = [&](qint64 x, unsigned index) {
            if (x < width_)
                row_[x] = Colour(index);
        };
        while (!ended_ && rleRow_ < next_) {
            if (at_ + 2 > n) {
                ended_ = true;
                break;
            }
            const unsigned count = u[at_], value = u[at_ + 1];
            at_ += 2;
            if (count != 0) {
                for (unsigned k = 0; k < count && x_ + k < width_; ++k)
                    put(x_ + k, rle4_ ? (k % 2 == 0 ? value >> 4 : value & 0x0F) : value);
                x_ += count;
            } else if (value == 0) {
                x_ = 0;
                ++rleRow_;
            } else if (value == 1) {
                ended_ = true;
            } else if (value == 2) {
                if (at_ + 2 > n) {
                    ended_ = true;
                    break;
                }
                x_ += u[at_];
                rleRow_ += u[at_ + 1];
                at_ += 2;
            } else {
                const qsizetype bytes = rle4_ ? (value + 1) / 2 : value;
                for (unsigned k = 0; k < value && x_ + k < width_; ++k) {
                    const qsizetype i = at_ + (rle4_ ? k / 2 : k);
                    if (i >= n)
                        break;
                    put(x_ + k, rle4_ ? (k % 2 == 0 ? u[i] >> 4 : u[i] & 0x0F) : u[i]);
                }
                x_ += value;
                at_ += (bytes + 1) & ~qsizetype(1);
            }
        }
        return row_.data();
    }

private:
    QRgb Colour(unsigned index) const
    {
        const QList<QRgb> &palette = picture_.Data()->Palette;
        return index < unsigned(palette.size()) ? (palette[index] | 0xFF000000u) : qRgb(0, 0, 0);
    }

    const TBitmap &picture_;
    const int width_;
    int next_ = 0; // rows given so far
    QImage line_;  // the row last decoded, for a picture of rows
    // Run-length data: where its walk stands (the row it is in, counted from the bottom)
    QByteArrayView data_;
    bool rle4_ = false, ended_ = false;
    qsizetype at_ = 0;
    qint64 x_ = 0, rleRow_ = 0;
    std::vector<QRgb> row_;
};

// How many pixels of two pictures of the same size differ, decoded a row at a time.
qint64 DifferentPixels(const TBitmap &a, const TBitmap &b)
{
    const int width = a.Width(), height = a.Height();
    BottomUpRows left(a), right(b);
    qint64 different = 0;
    for (int y = 0; y < height; ++y) {
        const QRgb *l = left.Next(), *r = right.Next();
        if (std::equal(l, l + width, r))
            continue;
        for (int x = 0; x < width; ++x)
            different += (l[x] & 0xFFFFFF) != (r[x] & 0xFFFFFF);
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
    void TextChange(int indent, const QString &field, const AnsiString &before, const AnsiString &after)
    {
        Line(indent, u"%1: %2"_s.arg(field, ShownTextChange(before, after)));
    }
    void Picture(int indent, const QString &field, const TBitmap &a, const TBitmap &b)
    {
        if (a.Empty() && b.Empty())
            return;
        if (!a.Empty() && !b.Empty() && SameBytes(a, b))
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
        report.TextChange(2, u"Name"_s, a.Name, b.Name);
    report.Picture(2, u"Bitmap"_s, a.Bitmap, b.Bitmap);
    for (const auto &[name, field] : kCardNumbers)
        if (a.*field != b.*field)
            report.Change(2, QString::fromUtf16(name), QString::number(a.*field), QString::number(b.*field));
    for (const auto &[name, field] : kCardAttributes)
        if (a.*field != b.*field)
            report.Change(2, QString::fromUtf16(name), QString::number(a.*field), QString::number(b.*field));
    if (a.Msg != b.Msg)
        report.TextChange(2, u"Msg"_s, a.Msg, b.Msg);
}

QString CardCount(qsizetype cards) { return cards == 1 ? u"1 card"_s : u"%1 cards"_s.arg(cards); }

void CompareKinds(Report &report, const TCardHolder &a, const TCardHolder &b)
{
    if (a.Name != b.Name)
        report.TextChange(1, u"Name"_s, a.Name, b.Name);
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

void CheckDiff(const Arguments &arguments)
{
    if (arguments.Positional[0] == u"-"_s && arguments.Positional[1] == u"-"_s)
        throw UsageError{u"A and B cannot both be standard input (-)"_s};
}

int Diff(const Arguments &arguments)
{
    TCardManager a, b;
    if (const int status = LoadSet(arguments.Positional[0], a); status != kExitOk)
        return status;
    if (const int status = LoadSet(arguments.Positional[1], b); status != kExitOk)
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
    const QByteArray text = report.Text().toUtf8();
    if (!report.Empty() || arguments.Has(kOutputOption)) {
        if (const WriteResult failure = WriteStreamOutput(arguments.Value(kOutputOption, u"-"_s), text)) {
            PrintError(failure->Message);
            return failure->Status;
        }
    }
    return report.Empty() ? kExitOk : kExitDiffer;
}

} // namespace kartelo::cli
