#include "checkbox.h"

namespace kartelo {

TCheckBox::TCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent)
{
    setTristate(false);
    connect(this, &QCheckBox::toggled, this, &TCheckBox::OnClick);
}

} // namespace kartelo
