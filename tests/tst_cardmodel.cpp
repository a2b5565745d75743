#include "cardmanager.h"
#include "errors.h"
#include "stream.h"
#include "text.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;

namespace {

TBitmap SolidPicture(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return TBitmap::FromImage(image);
}

} // namespace

class TestCardModel : public QObject
{
    Q_OBJECT
private slots:
    void newObjectsHaveTheirDefaults()
    {
        TCardManager m;
        QCOMPARE(m.Count(), 0);
        QVERIFY(m.BackBitmap.Empty());
        QVERIFY(m.MaskBitmap.Empty());

        auto *first = new TCardHolder(&m);
        auto *kind = new TCardHolder(&m);
        QCOMPARE(m.Count(), 2);
        QCOMPARE(m.Items(1), kind);
        QCOMPARE(kind->Manager, &m);
        QCOMPARE(kind->Name, ToAnsi(u"新規種類"_s));
        QCOMPARE(kind->Count(), 0);

        new TCard(kind);
        auto *card = new TCard(kind);
        QCOMPARE(kind->Count(), 2);
        QCOMPARE(kind->Items(1), card);
        QCOMPARE(first->Count(), 0);
        QCOMPARE(card->Holder, kind);
        QCOMPARE(card->Name, ToAnsi(u"新規カード"_s));
        for (int32_t v : {card->AddRes, card->Serious, card->Arashi, card->Dqn, card->Matari, card->Aori})
            QCOMPARE(v, 0);
        for (uint8_t v : {card->Sage, card->Trip, card->Kotehan})
            QCOMPARE(v, uint8_t(0));
        QVERIFY(card->Msg.empty());
        QVERIFY(card->Bitmap.Empty());
        QCOMPARE(card->Preview.Width(), 120);
        QCOMPARE(card->Preview.Height(), 170);
        QVERIFY(!card->Preview.Allocated()); // pixels come with the first render
    }

    void listIndexOutsideTheListIsAnError_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("count") << 2;
        QTest::newRow("negative") << -1;
    }
    void listIndexOutsideTheListIsAnError()
    {
        QFETCH(int, index);
        TCardManager m;
        new TCardHolder(&m);
        new TCardHolder(&m);
        try {
            m.Items(index);
            QFAIL("no list error");
        } catch (const EListError &e) {
            QCOMPARE(e.Message(), u"リストのインデックスが範囲を超えています (%1)"_s.arg(index));
        }
    }

    void setAddResRefusesNegativeValues()
    {
        TCardManager m;
        auto *card = new TCard(new TCardHolder(&m));
        card->SetAddRes(7);
        card->SetAddRes(0);
        QCOMPARE(card->AddRes, 0);
        card->SetAddRes(3);
        try {
            card->SetAddRes(-1);
            QFAIL("no assertion");
        } catch (const EAssertionFailed &e) {
            static const QRegularExpression form(
                u"^TCard::SetAddRes \\.\\.\\. ０以上でなければいけません \\(card\\.cpp, \\d+ 行\\)$"_s);
            QVERIFY2(form.match(e.Message()).hasMatch(), qPrintable(e.Message()));
        }
        QCOMPARE(card->AddRes, 3);
        // The other setters take any value.
        card->SetSerious(-5);
        card->SetMatari(5000);
        card->SetSage(5);
        QCOMPARE(card->Serious, -5);
        QCOMPARE(card->Matari, 5000);
        QCOMPARE(card->Sage, uint8_t(5));
    }

    void clearFreesKindsAndKeepsTheSetPictures()
    {
        TCardManager m;
        m.BackBitmap.Assign(std::make_unique<TBitmap>(SolidPicture(3, 3, qRgb(1, 2, 3))).get());
        m.MaskBitmap.Assign(std::make_unique<TBitmap>(SolidPicture(2, 2, qRgb(4, 5, 6))).get());
        const QByteArray back = m.BackBitmap.ToBytes(), mask = m.MaskBitmap.ToBytes();
        for (int k = 0; k < 2; ++k) {
            auto *kind = new TCardHolder(&m);
            for (int c = 0; c < 3; ++c)
                new TCard(kind);
        }
        m.Clear();
        QCOMPARE(m.Count(), 0);
        QCOMPARE(m.BackBitmap.ToBytes(), back);
        QCOMPARE(m.MaskBitmap.ToBytes(), mask);
        new TCardHolder(&m); // the set stays usable
        QCOMPARE(m.Count(), 1);
    }

    void assignCopiesEverythingButThePreview()
    {
        TCardManager m;
        auto *kindA = new TCardHolder(&m);
        auto *kindB = new TCardHolder(&m);
        auto *source = new TCard(kindA);
        auto *target = new TCard(kindB);
        source->SetName("abc");
        const TBitmap picture = SolidPicture(4, 4, qRgb(9, 9, 9));
        source->Bitmap.Assign(&picture);
        source->SetAddRes(1);
        source->SetSerious(2);
        source->SetArashi(3);
        source->SetDqn(4);
        source->SetAori(5);
        source->SetMatari(6);
        source->SetSage(1);
        source->SetTrip(7);
        source->SetKotehan(1);
        source->SetMsg("a\r\nb");
        source->RenderPreview();
        target->Assign(source);

        QCOMPARE(target->Name, source->Name);
        QCOMPARE(target->Holder, kindA);
        QCOMPARE(kindB->Count(), 1); // still an item of its own kind only
        QCOMPARE(kindA->Count(), 1);
        QCOMPARE(target->Bitmap.ToBytes(), picture.ToBytes());
        QCOMPARE((std::vector<int32_t>{target->AddRes, target->Serious, target->Arashi, target->Dqn,
                                       target->Aori, target->Matari}),
                 (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(target->Trip, uint8_t(7));
        QCOMPARE(target->Msg, source->Msg);
        QVERIFY(!target->Preview.Allocated());

        // The copy is a copy: emptying the source's picture leaves the target's.
        source->Bitmap.Clear();
        QCOMPARE(target->Bitmap.ToBytes(), picture.ToBytes());
    }

    void assignFromNothingOrAnotherClassIsRefused()
    {
        struct Other : TPersistent
        {
            QString ClassName() const override { return u"TOther"_s; }
        } other;
        TCardManager m;
        auto *card = new TCard(new TCardHolder(&m));
        card->SetName("keep");
        const std::pair<const TPersistent *, QString> cases[] = {
            {nullptr, u"nil を TCard に代入することはできません"_s},
            {&other, u"TOther を TCard に代入することはできません"_s}};
        for (const auto &[source, text] : cases) {
            try {
                card->Assign(source);
                QFAIL("no assignment error");
            } catch (const EConvertError &e) {
                QCOMPARE(e.Message(), text);
            }
            QCOMPARE(card->Name, AnsiString("keep"));
        }
    }

    void manyLoadedCardsCarryNoPreviewPixels()
    {
        TCardManager m;
        auto *kind = new TCardHolder(&m);
        for (int i = 0; i < 10000; ++i)
            new TCard(kind);
        TMemoryStream s;
        m.SaveToStream(s);
        TCardManager loaded;
        s.SetPosition(0);
        loaded.LoadFromStream(s);
        QCOMPARE(loaded.Items(0)->Count(), 10000);
        for (qsizetype i = 0; i < loaded.Items(0)->Count(); ++i)
            QVERIFY(!loaded.Items(0)->Items(i)->Preview.Allocated());
    }

    void textConvertsThroughCodePage932()
    {
        const QString japanese = u"カードのぼやき～①"_s;
        QCOMPARE(FromAnsi(ToAnsi(japanese)), japanese);
        QCOMPARE(ToAnsi(u"a😀b€"_s), AnsiString("a?b?"));
        QVERIFY(RoundTripsThroughUnicode(ToAnsi(japanese)));
        QVERIFY(!RoundTripsThroughUnicode(AnsiString("\x81", 1))); // a lead byte alone
    }
};

QTEST_MAIN(TestCardModel)
#include "tst_cardmodel.moc"

