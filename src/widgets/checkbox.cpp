/*
 * Raises OnClick from toggled, which setChecked also triggers, unlike clicked.
 */
#include "checkbox.h"

namespace kartelo {

TCheckBox::TCheckBox(QWidget *parent) : QCheckBox(parent)
{
    setTristate(false);
    connect(this, &QCheckBox::toggled, this, &TCheckBox::OnClick);
}

} // namespace kartelo
