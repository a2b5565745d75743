#pragma once

#include "setstats.h"

#include <QWidget>

#include <functional>

class QBarSet;
class QChart;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace kartelo {

class TCardHolder;
class TCardManager;

// The statistics window: a modeless window over the open set that follows it as it changes.
// It shows the counts (kinds, cards, cards with a picture, attributes ticked), a bar chart of
// the cards of each kind, and for each of the six abilities, over the set or the current kind
// (ScopeComboBox), its minimum, maximum, mean and median above a histogram. Clicking a bar
// lists its cards (BinCardsList): a kind's bar its cards, an ability's bar the cards whose
// value lies there; a double click on one shows it in the main window. The list stays through
// a refresh while the scope still has a bar over the same values (or the kind is still in the
// set), listing the cards that lie there then. Every handler goes through the application's
// error handler.
// "画像として保存" (SaveImageButton) writes the charts as a PNG file.
//
// SetChanged only starts a short timer: the figures are worked out again once the set has
// stopped changing for a moment, so that typing never waits for the charts.
class TStatsForm : public QWidget
{
    Q_OBJECT

public:
    TStatsForm(QWidget *parent, const TCardManager &set);
    ~TStatsForm() override;

    // The index of the main window's current kind, or -1.
    std::function<qsizetype()> CurrentHolder;
    // Shows the card at that kind and index in the main window.
    std::function<void(qsizetype holder, qsizetype card)> OnShowCard;

    // The set or the current kind changed: refresh soon, while the window is shown.
    void SetChanged();
    // Works the figures out and redraws the charts now.
    void Refresh();

    // The figures shown: of the set, and of the scope chosen (the set or the current kind).
    const TSetFigures &Figures() const { return figures_; }
    const TCardFigures &ShownFigures() const { return shown_; }
    // The charts as the PNG file would hold them.
    QImage ChartsImage() const;
    // The cards of one bar of an ability's histogram, as the list shows them after a click.
    void ShowBinCards(int ability, int bin);
    // The cards of one kind, as the list shows them after a click on its bar.
    void ShowKindCards(int kind);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SaveImage();
    // The cards the scope covers, with their places.
    std::vector<std::pair<qsizetype, qsizetype>> ScopeCards() const;
    void UpdateKindChart();
    void UpdateAbilityChart(int ability);
    // Lists the cards of the bar again after a refresh, or empties the list when it is gone.
    void RelistBinCards();

    const TCardManager &set_;
    TSetFigures figures_;
    TCardFigures shown_;
    qsizetype shownHolder_ = -1; // the kind the figures are of, or -1 for the set
    QTimer *refreshTimer_;
    QLabel *countsLabel_;
    QComboBox *scopeComboBox_;
    QWidget *charts_;
    QChart *kindChart_;
    std::array<QChart *, 6> abilityCharts_{};
    int binAbility_ = -1; // the ability and values of the bar listed, while one is
    THistogramBin binRange_;
    const TCardHolder *binKind_ = nullptr; // the kind listed, while one is (compared, never read)
    QLabel *binLabel_;
    QListWidget *binCards_;
    QPushButton *saveButton_;
};

} // namespace kartelo
