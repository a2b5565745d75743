#pragma once

#include <QCheckBox>

namespace kartelo {

// A two-state check box whose click event OnClick is raised once each time the ticked state
// changes, whether the user or the program changed it, and never otherwise.
class TCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TCheckBox(QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }
    // Ticks or unticks the box; raises OnClick, before returning, when the state changes.
    void SetChecked(bool value) { setChecked(value); }

signals:
    void OnClick();
};

} // namespace kartelo
