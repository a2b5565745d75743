#include "cardmanager.h"
#include "errors.h"
#include "text.h"

#include <QtTest>

using namespace kartelo;

class TestCardModel : public QObject
{
    Q_OBJECT
private slots:
    void defaultNamesAreShiftJis()
    {
        TCardManager m;
        auto *kind = new TCardHolder(&m);
        auto *card = new TCard(kind);
        QCOMPARE(kind->Name, ToAnsi(QStringLiteral(u"新規種類")));
        QCOMPARE(card->Name, ToAnsi(QStringLiteral(u"新規カード")));
    }
};

QTEST_GUILESS_MAIN(TestCardModel)
#include "tst_cardmodel.moc"
