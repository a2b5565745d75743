// The statistics window: counts, cards per kind and the six abilities in charts.

#include "statsform.h"

#include "cardmanager.h"
#include "errorbox.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPalette>
#include <QPen>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// How long the set must rest before the figures are worked out again.
constexpr int kRefreshDelayMs = 300;

// Whole values lose their decimals and others keep two: 3.0 gives "3" and 2.5 gives "2.50". The
// test casts to int64_t and back, so the value has to lie within the range of that type; the
// callers here pass a mean or a median.
QString Number(double value)
{
    if (value == double(int64_t(value)))
        return QString::number(int64_t(value));
    return QString::number(value, 'f', 2);
}

// Both ends belong to the bin, as in the test in ShowBinCards. A bin from 7 to 7 reads "7", one
// from 10 to 19 reads "10〜19".
QString BinName(const THistogramBin &bin)
{
    return bin.From == bin.To ? QString::number(bin.From) : u"%1〜%2"_s.arg(bin.From).arg(bin.To);
}

// The chart is made without a parent; the QChartView that the constructor wraps around it takes it
// over. It has no series, axes or colours yet: SetBars and PaintChart supply those.
QChart *NewChart(const QFont &font)
{
    auto *chart = new QChart;
    chart->setTitleFont(font);
    // Each chart holds a single bar set with an empty name, so a legend would have nothing to
    // tell.
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(false);
    return chart;
}

// The chart in the colours of the window's palette, light or dark: its background, title,
// axes, labels and grid. The bars keep their own colours, which read on either.
void PaintChart(QChart *chart, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    // The grid halfway between the text and the background: seen, yet quieter than the labels.
    const QColor grid = QColor::fromRgbF((text.redF() + base.redF()) / 2, (text.greenF() + base.greenF()) / 2,
                                         (text.blueF() + base.blueF()) / 2);
    chart->setBackgroundBrush(base);
    chart->setBackgroundPen(QPen(palette.color(QPalette::Mid)));
    chart->setTitleBrush(text);
    // Axes and series carry their own colours and SetBars makes new ones each time, so this has to
    // run again after every rebuild. On a chart just made by NewChart both loops find nothing.
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(text);
        axis->setGridLineColor(grid);
        axis->setShadesVisible(false);
    }
    for (QAbstractSeries *series : chart->series())
        if (auto *bars = qobject_cast<QBarSeries *>(series))
            for (QBarSet *set : bars->barSets()) {
                // The outline takes the background's colour, so no frame shows around a bar; the
                // fill set in SetBars is left alone.
                set->setBorderColor(base);
                set->setLabelColor(text);
            }
}

// Replaces the chart's series and axes by bars of one set with these categories.
QBarSet *SetBars(QChart *chart, const QStringList &categories, const QList<qreal> &values, const QFont &font,
                 const QColor &colour, const QPalette &palette)
{
    // This also deletes the old series with its bar set, so a QBarSet returned by an earlier call
    // is gone from here on, along with the connections made to it. Callers must connect to the set
    // returned this time.
    chart->removeAllSeries();
    // axes() returns a list of its own, so removing from the chart does not disturb the loop.
    // removeAxis hands the axis back to the caller, hence the delete; without it each refresh
    // would leave two axes behind.
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    auto *bars = new QBarSet(QString());
    bars->append(values);
    bars->setColor(colour);
    auto *series = new QBarSeries;
    series->append(bars);
    series->setBarWidth(0.9);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsFont(font);
    // Many bars leave each name too little room across: the names stand upright.
    if (categories.size() > 6)
        x->setLabelsAngle(-90);
    // An axis can be attached to a series only when both are already in the chart, so addSeries
    // and addAxis come before attachAxis.
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // Starting from 1 keeps the range from collapsing to 0..0 when there are no values or all of
    // them are zero.
    qreal most = 1;
    for (const qreal value : values)
        most = std::max(most, value);
    y->setRange(0, most);
    y->setLabelFormat(u"%d"_s);
    // One tick per count up to 4, plus the one at zero: a highest bar of 1 gives 2 ticks, 3 gives
    // 4, and 10 gives 5. The last would mean steps of 2.5, which is why applyNiceNumbers must
    // follow.
    y->setTickCount(int(std::min<qreal>(most, 4)) + 1);
    y->applyNiceNumbers(); // whole counts on the ticks
    y->setLabelsFont(font);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    PaintChart(chart, palette);
    return bars;
}

} // namespace

// Builds the widgets with empty charts; the first figures come from showEvent. The parent must not
// be null, since its icon and font are read, and the set is kept by reference, so it must outlive
// the window.
TStatsForm::TStatsForm(QWidget *parent, const TCardManager &set) : QWidget(parent, Qt::Window), set_(set)
{
    setObjectName(u"StatsForm"_s);
    setWindowTitle(u"統計"_s);
    setWindowIcon(parent->windowIcon());
    setFont(parent->font());
    QFont small = font();

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(kRefreshDelayMs);
    ConnectGuarded(refreshTimer_, &QTimer::timeout, this, &TStatsForm::Refresh);

    countsLabel_ = new QLabel(this);
    countsLabel_->setObjectName(u"CountsLabel"_s);
    scopeComboBox_ = new QComboBox(this);
    scopeComboBox_->setObjectName(u"ScopeComboBox"_s);
    scopeComboBox_->addItems({u"セット全体"_s, u"現在の種類"_s});
    // Connected after addItems on purpose: filling an empty combo box moves its index from -1 to 0
    // and emits the signal, which would run Refresh before the charts and the card list exist.
    ConnectGuarded(scopeComboBox_, &QComboBox::currentIndexChanged, this, &TStatsForm::Refresh);
    auto *scopeLabel = new QLabel(u"能力の集計範囲(&R):"_s, this);
    scopeLabel->setBuddy(scopeComboBox_);
    saveButton_ = new QPushButton(u"画像として保存"_s, this);
    saveButton_->setObjectName(u"SaveImageButton"_s);
    ConnectGuarded(saveButton_, &QPushButton::clicked, this, &TStatsForm::SaveImage);

    // The charts, in one widget so that they are saved as one picture.
    charts_ = new QWidget(this);
    charts_->setObjectName(u"ChartsWidget"_s);
    auto *grid = new QGridLayout(charts_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    auto addView = [&](QChart *chart, const QString &name, int row, int column, int columnSpan) {
        auto *view = new QChartView(chart, charts_);
        view->setObjectName(name);
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(300 * columnSpan, 190);
        PaintChart(chart, palette());
        grid->addWidget(view, row, column, 1, columnSpan);
    };
    kindChart_ = NewChart(small);
    addView(kindChart_, u"KindChartView"_s, 0, 0, 3);
    // The kind chart fills row 0 across three columns, and the abilities follow in two rows of
    // three: a = 4 lands in row 2, column 1, as AbilityChartView5.
    for (int a = 0; a < 6; ++a) {
        abilityCharts_[size_t(a)] = NewChart(small);
        addView(abilityCharts_[size_t(a)], u"AbilityChartView%1"_s.arg(a + 1), 1 + a / 3, a % 3, 1);
    }

    binLabel_ = new QLabel(u"棒をクリックすると、そのカードが並びます"_s, this);
    binLabel_->setObjectName(u"BinLabel"_s);
    binLabel_->setWordWrap(true);
    binCards_ = new QListWidget(this);
    binCards_->setObjectName(u"BinCardsList"_s);
    binCards_->setMinimumWidth(180);
    ConnectGuarded(binCards_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The place is the kind's index in x and the card's in y, as stored by ShowBinCards and
        // ShowKindCards. The set may have shrunk since the list was filled, so both are checked, x
        // first because Items(x) needs it.
        const QPoint place = item->data(Qt::UserRole).toPoint();
        if (OnShowCard && place.x() < set_.Count() && place.y() < set_.Items(place.x())->Count())
            OnShowCard(place.x(), place.y());
    });

    auto *top = new QHBoxLayout;
    top->addWidget(countsLabel_, 1);
    top->addWidget(scopeLabel);
    top->addWidget(scopeComboBox_);
    top->addWidget(saveButton_);
    auto *side = new QVBoxLayout;
    side->addWidget(binLabel_);
    side->addWidget(binCards_, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(charts_, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    resize(1150, 680);
}

TStatsForm::~TStatsForm() = default;

// start() on a running timer begins the wait anew, so a burst of changes ends in one Refresh, 300
// ms after the last. A hidden window can ignore the change because showEvent refreshes anyway.
void TStatsForm::SetChanged()
{
    if (isVisible())
        refreshTimer_->start();
}

void TStatsForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The desktop's colours changed (a dark theme chosen, say): the charts follow.
    if (event->type() == QEvent::PaletteChange) {
        // Only colours are set here; the figures, bars and card list stay as they are.
        PaintChart(kindChart_, palette());
        for (QChart *chart : abilityCharts_)
            PaintChart(chart, palette());
    }
}

// Changes made while the window was hidden started no timer, so the figures may be stale and are
// worked out at once. Qt calls this directly, not through ConnectGuarded, so RunGuarded does the
// error handling.
void TStatsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RunGuarded([this] { Refresh(); });
}

// Walks the set as it is now, but with the scope fixed by the last Refresh. With kinds of 2 and 1
// cards, a shownHolder_ of -1 gives (0,0), (0,1), (1,0), and 1 gives only (1,0). An index past the
// last kind matches nothing and gives an empty list.
std::vector<std::pair<qsizetype, qsizetype>> TStatsForm::ScopeCards() const
{
    std::vector<std::pair<qsizetype, qsizetype>> cards;
    for (qsizetype k = 0; k < set_.Count(); ++k) {
        if (shownHolder_ >= 0 && k != shownHolder_)
            continue;
        for (qsizetype c = 0; c < set_.Items(k)->Count(); ++c)
            cards.emplace_back(k, c);
    }
    return cards;
}

// The order matters: figures_ comes first, shown_ is picked from it, the charts draw both, and
// RelistBinCards looks for its bar in the new shown_.
void TStatsForm::Refresh()
{
    // A refresh still waiting on the timer would only repeat this one.
    refreshTimer_->stop();
    figures_ = FiguresOf(set_);
    const qsizetype current = CurrentHolder ? CurrentHolder() : -1;
    shownHolder_ = scopeComboBox_->currentIndex() == 1 ? current : -1;
    const bool kindChosen = scopeComboBox_->currentIndex() == 1;
    // Without a current kind shownHolder_ is -1, the same as for the whole set, so ScopeCards
    // alone would cover every card. The empty shown_ makes the difference: it has no ability
    // figures, and ShowBinCards then returns early.
    if (kindChosen && (shownHolder_ < 0 || shownHolder_ >= qsizetype(figures_.PerKind.size())))
        shown_ = TCardFigures{}; // no current kind: no cards
    else
        shown_ = kindChosen ? figures_.PerKind[size_t(shownHolder_)] : figures_.All;

    const TCardFigures &all = figures_.All;
    countsLabel_->setText(
        u"種類 %1　カード %2 枚 (絵柄あり %3 枚)　sage %4 枚　トリップ %5 枚　こてはん %6 枚"_s.arg(figures_.Kinds)
            .arg(all.Cards)
            .arg(all.WithPicture)
            .arg(all.Attributes[0])
            .arg(all.Attributes[1])
            .arg(all.Attributes[2]));
    UpdateKindChart();
    for (int a = 0; a < 6; ++a)
        UpdateAbilityChart(a);
    RelistBinCards();
}

// Finds again what was listed, a kind by its address and a bar by its From and To, since the index
// of either may have changed: a bar 10〜19 that moves from index 1 to 2 is still found. The kind is
// tested first, and the Show methods keep only one of the two set.
void TStatsForm::RelistBinCards()
{
    if (binKind_) {
        // The kind listed, wherever it went; gone, it leaves the list empty.
        for (qsizetype k = 0; k < set_.Count(); ++k) {
            if (set_.Items(k) != binKind_)
                continue;
            const QListWidgetItem *chosen = binCards_->currentItem();
            // Filling the list again deletes its items, so the row number is kept instead. If the
            // kind now has fewer cards than that, no row is chosen.
            const int row = chosen ? binCards_->row(chosen) : -1;
            ShowKindCards(int(k));
            if (row >= 0 && row < binCards_->count())
                binCards_->setCurrentRow(row);
            return;
        }
    } else if (binAbility_ >= 0) {
        if (const std::optional<TAbilityFigures> &f = shown_.Abilities[size_t(binAbility_)]) {
            for (size_t bin = 0; bin < f->Histogram.size(); ++bin) {
                if (f->Histogram[bin].From != binRange_.From || f->Histogram[bin].To != binRange_.To)
                    continue;
                // The card chosen stays chosen when it is still there.
                const QListWidgetItem *chosen = binCards_->currentItem();
                // Copied out before ShowBinCards clears the list and deletes the item. An invalid
                // QVariant means no card was chosen, and the loop below then does not run.
                const QVariant place = chosen ? chosen->data(Qt::UserRole) : QVariant();
                ShowBinCards(binAbility_, int(bin));
                for (int row = 0; place.isValid() && row < binCards_->count(); ++row)
                    if (binCards_->item(row)->data(Qt::UserRole) == place)
                        binCards_->setCurrentRow(row);
                return;
            }
        }
    }
    // Reached when nothing was listed or when the kind or bar is gone. Clearing both marks keeps
    // later refreshes from searching for it.
    binAbility_ = -1;
    binKind_ = nullptr;
    binCards_->clear();
    binLabel_->setText(u"棒をクリックすると、そのカードが並びます"_s);
}

// PerKind is read with the set's own indexes, so figures_ must have been worked out from the set
// as it stands, as Refresh does just before.
void TStatsForm::UpdateKindChart()
{
    QStringList names;
    QList<qreal> counts;
    for (qsizetype k = 0; k < set_.Count(); ++k) {
        QString name = FromAnsi(set_.Items(k)->Name);
        // A name of 13 characters becomes 11 and the ellipsis, 12 in all; one of exactly 12 stays
        // whole.
        if (name.size() > 12)
            name = name.left(11) + u'…';
        // Kinds of the same name stay apart as categories.
        while (names.contains(name))
            name += u' ';
        // Two kinds called "A" become "A" and "A " with a space. The category axis drops a
        // repeated label, which would leave fewer names than bars and put later names under the
        // wrong ones.
        names << name;
        counts << qreal(figures_.PerKind[size_t(k)].Cards);
    }
    kindChart_->setTitle(u"種類ごとのカード枚数"_s);
    QBarSet *bars = SetBars(kindChart_, names, counts, font(), QColor(0x4a, 0x7e, 0xbb), palette());
    // There is one bar per kind in the set's order, so the index the signal carries is the kind's
    // index.
    ConnectGuarded(bars, &QBarSet::clicked, this, &TStatsForm::ShowKindCards);
}

void TStatsForm::UpdateAbilityChart(int ability)
{
    QChart *chart = abilityCharts_[size_t(ability)];
    const QString label = QString::fromUtf16(kAbilityFields[size_t(ability)].Label);
    const std::optional<TAbilityFigures> &f = shown_.Abilities[size_t(ability)];
    // No figures means no cards in the scope: the chart is emptied, not left with old bars, and no
    // click is connected.
    if (!f) {
        chart->setTitle(label + u"　(カードなし)"_s);
        SetBars(chart, {}, {}, font(), QColor(0xd0, 0x80, 0x30), palette());
        return;
    }
    chart->setTitle(u"%1<br>最小 %2　最大 %3　平均 %4　中央値 %5"_s.arg(label)
                        .arg(f->Min)
                        .arg(f->Max)
                        .arg(Number(f->Mean))
                        .arg(Number(f->Median)));
    QStringList bins;
    QList<qreal> counts;
    // The bars are of one width: each is named by where it starts, so that the names fit.
    for (const THistogramBin &bin : f->Histogram) {
        bins << QString::number(bin.From);
        counts << qreal(bin.Cards);
    }
    QBarSet *bars = SetBars(chart, bins, counts, font(), QColor(0xd0, 0x80, 0x30), palette());
    // The ability is captured by value because the click comes long after this method has
    // returned; the index is that of the bin in the histogram.
    ConnectGuarded(bars, &QBarSet::clicked, this, [this, ability](int index) { ShowBinCards(ability, index); });
}

// A bin outside the histogram, or an ability without figures, leaves the list untouched. The
// ability itself is not checked and must be 0 to 5. The bins date from the last Refresh, while the
// cards are read from the set now.
void TStatsForm::ShowBinCards(int ability, int bin)
{
    const std::optional<TAbilityFigures> &f = shown_.Abilities[size_t(ability)];
    if (!f || bin < 0 || size_t(bin) >= f->Histogram.size())
        return;
    const THistogramBin &range = f->Histogram[size_t(bin)];
    binAbility_ = ability;
    binKind_ = nullptr;
    // A copy, because the next Refresh replaces shown_ and its histogram, and RelistBinCards then
    // compares the new bins with this one.
    binRange_ = range;
    binCards_->clear();
    const auto field = kAbilityFields[size_t(ability)].Field;
    for (const auto &[k, c] : ScopeCards()) {
        const TCard *card = set_.Items(k)->Items(c);
        const int32_t value = card->*field;
        if (value < range.From || value > range.To)
            continue;
        auto *item = new QListWidgetItem(u"%1 (%2)"_s.arg(FromAnsi(card->Name)).arg(value), binCards_);
        // This place is what the double click opens and what RelistBinCards uses to find the
        // chosen card again.
        item->setData(Qt::UserRole, QPoint(int(k), int(c)));
        item->setToolTip(FromAnsi(set_.Items(k)->Name));
    }
    binLabel_->setText(
        u"%1 %2: %3 枚 (ダブルクリックで表示)"_s.arg(QString::fromUtf16(kAbilityFields[size_t(ability)].Label))
            .arg(BinName(range))
            .arg(binCards_->count()));
}

// Lists the whole kind whatever the scope box says. An index outside the set changes nothing. The
// kind is remembered by address, so the list follows it when kinds are moved.
void TStatsForm::ShowKindCards(int kind)
{
    if (kind < 0 || kind >= set_.Count())
        return;
    const TCardHolder *holder = set_.Items(kind);
    binAbility_ = -1;
    binKind_ = holder;
    binCards_->clear();
    for (qsizetype c = 0; c < holder->Count(); ++c) {
        auto *item = new QListWidgetItem(FromAnsi(holder->Items(c)->Name), binCards_);
        item->setData(Qt::UserRole, QPoint(kind, int(c)));
        item->setToolTip(FromAnsi(holder->Name));
    }
    binLabel_->setText(u"%1: %2 枚 (ダブルクリックで表示)"_s.arg(FromAnsi(holder->Name)).arg(binCards_->count()));
}

// Renders the charts' widget at its present size, so the picture grows and shrinks with the
// window; the counts and the card list lie outside it.
QImage TStatsForm::ChartsImage() const { return charts_->grab().toImage(); }

void TStatsForm::SaveImage()
{
    QFileDialog dialog(this, u"画像として保存"_s, QString(), u"PNG 画像 (*.png)"_s);
    dialog.setObjectName(u"SaveImageDialog"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"png"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The format is given outright, so the file is a PNG whatever ending was typed; the default
    // suffix is added only to a name without one.
    if (!ChartsImage().save(path, "PNG"))
        QMessageBox::warning(this, u"画像として保存"_s,
                             u"%1 に保存できませんでした。"_s.arg(QDir::toNativeSeparators(path)));
}

} // namespace kartelo
