#include "cardmanager.h"
#include "errors.h"
#include "stream.h"
#include "testutil.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kartelo;
using namespace testutil;

namespace {

const QByteArray kNewKind = Hex("90568B4B8EED97DE");
const QByteArray kNewCard = Hex("90568B4B834A815B8368");

// The set with one kind and one card, both fresh.
QByteArray Golden74()
{
    return Hex("0101") + Text(kNewKind) + Hex("0201") + Text(kNewCard)
        + Hex("0300000000" "0400000000" "0500000000" "0600000000" "0700000000"
              "0800" "0900" "0A00" "0B00000000" "0C00000000" "00" "00" "00");
}

QByteArray Save(const TCardManager &m)
{
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}

void Load(TCardManager &m, const QByteArray &bytes)
{
    TMemoryStream s(bytes);
    m.LoadFromStream(s);
}

} // namespace

class TestCardFile : public QObject
{
    Q_OBJECT
private slots:
    void emptySetIsOneZeroByte()
    {
        TCardManager m;
        QCOMPARE(Save(m), Hex("00"));
        for (const QByteArray &bytes : {Hex("00"), QByteArray()}) {
            TCardManager loaded;
            Load(loaded, bytes);
            QCOMPARE(loaded.Count(), 0);
            QVERIFY(loaded.BackBitmap.Empty());
        }
    }

    void goldenSetOfOneKindAndCard_data()
    {
        QTest::addColumn<int>("addRes");
        QTest::addColumn<QByteArray>("bytesAt30");
        QTest::newRow("0") << 0 << Hex("0300000000");
        QTest::newRow("5") << 5 << Hex("0305000000");
        QTest::newRow("256") << 256 << Hex("0300010000");
    }
    void goldenSetOfOneKindAndCard()
    {
        QFETCH(int, addRes);
        QFETCH(QByteArray, bytesAt30);
        TCardManager m;
        auto *kind = new TCardHolder(&m);
        auto *card = new TCard(kind);
        card->SetAddRes(addRes);
        const QByteArray bytes = Save(m);
        QByteArray expected = Golden74();
        expected.replace(30, 5, bytesAt30);
        QCOMPARE(bytes.size(), 74);
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));

        TCardManager back;
        Load(back, bytes);
        QCOMPARE(back.Count(), 1);
        QCOMPARE(back.Items(0)->Count(), 1);
        QCOMPARE(back.Items(0)->Items(0)->AddRes, addRes);
        QCOMPARE(Save(back), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCardFile)
#include "tst_cardfile.moc"
