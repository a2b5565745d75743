// How the windows look on today's desktops: under a dark palette every window follows it, the
// statistics charts included (their labels contrast with their background, and they follow a
// change of palette), while the card preview keeps the card's own colours; at the screen
// scales 1, 1.25, 1.5 and 2 (each in a program of its own, as QT_SCALE_FACTOR is read at
// start) no text is wider than its control and the preview and the card's picture are
// enlarged by whole pixels, without blur.
// With KARTELO_SCREENSHOTS set to a folder, the windows drawn are kept there as PNG files.
#include "mainformfixture.h"
#include "statsform.h"

#include <QAbstractAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtTest>

#include <cmath>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

namespace {

// A dark palette as dark desktop themes give it.
QPalette DarkPalette()
{
    QPalette dark;
    const QColor window(0x2d, 0x2d, 0x30), base(0x1e, 0x1e, 0x1e), text(0xe8, 0xe8, 0xe8);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, window);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x55));
        dark.setColor(group, QPalette::Midlight, QColor(0x40, 0x40, 0x44));
        dark.setColor(group, QPalette::Mid, QColor(0x38, 0x38, 0x3c));
        dark.setColor(group, QPalette::Dark, QColor(0x18, 0x18, 0x1a));
        dark.setColor(group, QPalette::Shadow, Qt::black);
        dark.setColor(group, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
        dark.setColor(group, QPalette::ToolTipBase, window);
        dark.setColor(group, QPalette::ToolTipText, text);
        dark.setColor(group, QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    }
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::Window, window);
    dark.setColor(QPalette::Disabled, QPalette::Base, window);
    dark.setColor(QPalette::Disabled, QPalette::Button, window);
    return dark;
}

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double Luminance(const QColor &colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour most pixels of the image have.
QColor Commonest(const QImage &image)
{
    std::map<QRgb, int> counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[rgb.pixel(x, y)];
    return QColor(
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first);
}

// The share of the image's pixels that are nearly white.
double WhiteShare(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 white = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            white += Luminance(QColor(rgb.pixel(x, y))) > 0.7;
    return double(white) / (qint64(rgb.width()) * rgb.height());
}

QString WithoutMnemonic(QString text)
{
    text.replace(QRegularExpression(u"\\(&.\\)"_s), u"(X)"_s);
    return text.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u'\x01', u'&');
}

// The texts of the window's visible controls wider than the room their control gives them,
// each as "name: text (needs N, has M)".
QStringList ClippedTexts(QWidget *window)
{
    QStringList clipped;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window) || control->width() <= 0)
            continue;
        QStyle *style = control->style();
        QString text;
        qreal room = 0;
        if (auto *label = qobject_cast<QLabel *>(control)) {
            if (label->wordWrap() || Qt::mightBeRichText(label->text()) || label->text().isEmpty())
                continue;
            text = label->buddy() ? WithoutMnemonic(label->text()) : label->text();
            room = label->contentsRect().width() - 2 * label->margin();
        } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
            text = WithoutMnemonic(box->text());
            room = box->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                - style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        } else if (auto *radio = qobject_cast<QRadioButton *>(control)) {
            text = WithoutMnemonic(radio->text());
            room = radio->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio)
                - style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
        } else if (auto *button = qobject_cast<QPushButton *>(control)) {
            text = WithoutMnemonic(button->text());
            room = button->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
            text = WithoutMnemonic(group->title());
            room = group->width() - 8; // the frame's corners on either side
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            room = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
            for (int i = 0; i < combo->count(); ++i) {
                const qreal width = QFontMetricsF(combo->font()).horizontalAdvance(combo->itemText(i));
                if (width > room)
                    clipped << u"%1: %2 (needs %3, has %4)"_s.arg(combo->objectName(), combo->itemText(i))
                                   .arg(std::ceil(width))
                                   .arg(room);
            }
            continue;
        } else {
            continue;
        }
        if (text.isEmpty())
            continue;
        const QFontMetricsF metrics(control->font());
        qreal needs = 0;
        for (const QString &line : text.split(u'\n'))
            needs = std::max(needs, metrics.horizontalAdvance(line));
        if (needs > room)
            clipped << u"%1: %2 (needs %3, has %4)"_s.arg(control->objectName(), text).arg(std::ceil(needs)).arg(room);
    }
    return clipped;
}

// The box drawn as the screen shows it: each pixel of `shown` (at `ratio` device pixels to a
// pixel of the picture) one of the picture's colours, and the middle of each picture pixel's
// square that pixel's colour. Returns what differs, or an empty string.
QString WholePixels(const QImage &picture, const QImage &shown, qreal ratio)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const QImage device = shown.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            colours.insert(source.pixel(x, y));
    const int width = int(source.width() * ratio), height = int(source.height() * ratio);
    if (device.width() < width || device.height() < height)
        return u"shown %1 x %2, smaller than %3 x %4"_s.arg(device.width()).arg(device.height()).arg(width).arg(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!colours.contains(device.pixel(x, y)))
                return u"device pixel %1,%2 is %3, no colour of the picture"_s.arg(x).arg(y).arg(
                    QColor(device.pixel(x, y)).name());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QPoint middle(int((x + 0.5) * ratio), int((y + 0.5) * ratio));
            if (device.pixel(middle) != source.pixel(x, y))
                return u"picture pixel %1,%2 shows as %3, not %4"_s.arg(x).arg(y).arg(
                    QColor(device.pixel(middle)).name(), QColor(source.pixel(x, y)).name());
        }
    return {};
}

} // namespace

class TestAppearance : public MainFormFixture
{
    Q_OBJECT

private:
    QImage checker; // the card's picture: one-pixel squares of four colours
    QPalette light; // the palette the program started with

    // A set whose card has the checkered picture and every attribute, open and its card shown.
    void OpenPictureSet()
    {
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無しさん", 120, A(u"ぬるぽ\r\nガッ"), 1}});
        set.Items(0)->Items(0)->Bitmap = TBitmap::FromImage(checker);
        OpenSet(set, u"picture.kar"_s);
        ClickRow(CardListView(), 0);
        QVERIFY(Card());
    }

    void Keep(const QImage &image, const QString &name)
    {
        const QByteArray folder = qgetenv("KARTELO_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(image.save(QFile::decodeName(folder) + u'/' + name, "PNG"));
    }

    TStatsForm *OpenStatistics()
    {
        Action(u"ShowStatistics"_s)->trigger();
        auto *stats = Control<TStatsForm>(u"StatsForm"_s);
        if (stats)
            stats->Refresh();
        return stats;
    }

    // Runs the checks of one scale in a program of its own.
    static bool ChildAtScale(const QString &scale, const QString &function, QString *output)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_SCALE_FACTOR"_s, scale);
        environment.insert(u"KARTELO_AT_SCALE"_s, scale);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {function});
        const bool ended = child.waitForFinished(120000);
        *output = QString::fromUtf8(child.readAll());
        return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        MainFormFixture::initTestCase();
        QApplication::setQuitOnLastWindowClosed(false);
        light = QApplication::palette();
        checker = QImage(120, 170, QImage::Format_RGB32);
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 128, 0)};
        for (int y = 0; y < checker.height(); ++y)
            for (int x = 0; x < checker.width(); ++x)
                checker.setPixel(x, y, colours[(x % 2) + 2 * (y % 2)]);
    }

    void cleanup()
    {
        MainFormFixture::cleanup();
        QApplication::setPalette(light);
    }

    void darkPalette();
    void chartsFollowPalette();
    void atScale_data();
    void atScale();
    void scaledWindows();
};

// Under a dark palette each window is dark where it was light, the charts too; the preview
// and the picture are the card's own colours, as under the light one.
void TestAppearance::darkPalette()
{
    OpenPictureSet();
    const QImage lightPreview = Control<TImage>(u"CardPreviewImage"_s)->grab().toImage();
    QApplication::setPalette(DarkPalette());
    Idle();
    const QImage main = form->grab().toImage();
    Keep(main, u"main-window-dark.png"_s);
    QVERIFY2(Luminance(Commonest(main)) < 0.1, qPrintable(Commonest(main).name()));
    QCOMPARE(Control<TImage>(u"CardPreviewImage"_s)->grab().toImage(), lightPreview);
    const QString picture = WholePixels(checker, Control<TImage>(u"CardBitmapImage"_s)->grab().toImage(), 1);
    QVERIFY2(picture.isEmpty(), qPrintable(picture));

    bool shown = false;
    WhenModal<QDialog>([&](QDialog *dialog) {
        shown = true;
        const QImage image = dialog->grab().toImage();
        Keep(image, u"set-dialog-dark.png"_s);
        QVERIFY(Luminance(Commonest(image)) < 0.1);
        dialog->reject();
    });
    Action(u"ManagerProperty"_s)->trigger();
    QVERIFY(shown);

    TStatsForm *stats = OpenStatistics();
    QVERIFY(stats);
    QVERIFY(QTest::qWaitForWindowExposed(stats));
    const QImage charts = stats->grab().toImage();
    Keep(charts, u"statistics-dark.png"_s);
    QVERIFY2(Luminance(Commonest(charts)) < 0.1, qPrintable(Commonest(charts).name()));
    QVERIFY(WhiteShare(stats->ChartsImage()) < 0.01);
}

// Every chart's title, axis labels and axis lines contrast with its background under the
// palette in force, light, then dark, then light again; the grid is seen; the bars stand out.
void TestAppearance::chartsFollowPalette()
{
    OpenPictureSet();
    TStatsForm *stats = OpenStatistics();
    QVERIFY(stats);
    const QList<QChartView *> views = stats->findChildren<QChartView *>();
    QCOMPARE(views.size(), 7);
    for (const bool dark : {false, true, false}) {
        QApplication::setPalette(dark ? DarkPalette() : light);
        Idle();
        for (QChartView *view : views) {
            QChart *chart = view->chart();
            const QColor background = chart->backgroundBrush().color();
            QCOMPARE(background.lightnessF() < 0.5, dark);
            QVERIFY2(Contrast(chart->titleBrush().color(), background) >= 4.5, qPrintable(view->objectName()));
            QVERIFY(!chart->axes().isEmpty());
            for (QAbstractAxis *axis : chart->axes()) {
                QVERIFY2(Contrast(axis->labelsColor(), background) >= 4.5, qPrintable(view->objectName()));
                QVERIFY(Contrast(axis->linePenColor(), background) >= 3);
                QVERIFY(Contrast(axis->gridLineColor(), background) >= 1.5);
            }
            for (QAbstractSeries *series : chart->series())
                for (QBarSet *bars : qobject_cast<QBarSeries *>(series)->barSets())
                    QVERIFY(Contrast(bars->color(), background) >= 2);
        }
        // Drawn: the background is the palette's, not the charts' white.
        QCOMPARE(WhiteShare(stats->ChartsImage()) < 0.01, dark);
    }
}

void TestAppearance::atScale_data()
{
    QTest::addColumn<QString>("scale");
    for (const char *scale : {"1", "1.25", "1.5", "2"})
        QTest::newRow(scale) << QString::fromLatin1(scale);
}

void TestAppearance::atScale()
{
    QFETCH(QString, scale);
    QString output;
    QVERIFY2(ChildAtScale(scale, u"scaledWindows"_s, &output), qPrintable(output));
    QVERIFY2(output.contains(u"PASS   : kartelo::TestAppearance::scaledWindows()"_s), qPrintable(output));
}

// Run by atScale in a program of its own at one scale: the windows and boxes with no text
// wider than its control, the preview and the picture enlarged by whole pixels.
void TestAppearance::scaledWindows()
{
    const QByteArray scale = qgetenv("KARTELO_AT_SCALE");
    if (scale.isEmpty())
        QSKIP("run by atScale at each scale");
    const qreal ratio = scale.toDouble();
    QCOMPARE(form->devicePixelRatioF(), ratio);
    OpenPictureSet();
    QStringList clipped = ClippedTexts(form.get());

    auto *preview = Control<TImage>(u"CardPreviewImage"_s);
    QString whole = WholePixels(preview->Pixels(), preview->grab().toImage(), ratio);
    QVERIFY2(whole.isEmpty(), qPrintable(u"preview: "_s + whole));
    whole = WholePixels(checker, Control<TImage>(u"CardBitmapImage"_s)->grab().toImage(), ratio);
    QVERIFY2(whole.isEmpty(), qPrintable(u"picture: "_s + whole));
    if (scale == "2")
        Keep(form->grab().toImage(), u"main-window-scale-2.png"_s);

    WhenModal<QDialog>([&](QDialog *dialog) {
        clipped << ClippedTexts(dialog);
        dialog->reject();
    });
    Action(u"ManagerProperty"_s)->trigger();
    Action(u"EditFind"_s)->trigger();
    auto *find = Control<QDialog>(u"FindForm"_s);
    QVERIFY(find);
    clipped << ClippedTexts(find);
    TStatsForm *stats = OpenStatistics();
    QVERIFY(stats);
    clipped << ClippedTexts(stats);
    for (const QString &text : std::as_const(clipped))
        qWarning("clipped: %s", qUtf8Printable(text));
    QVERIFY2(clipped.isEmpty(), "texts wider than their controls, listed above");
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestAppearance)
#include "tst_appearance.moc"
