#pragma once

#include "action.h"

namespace kartelo {

// The standard exit action: closes the window, as its close box does. Always available
// unless OnUpdate says otherwise.
class TFileExit : public TAction
{
    Q_OBJECT

public:
    TFileExit(TActionList *list, const QString &name, const QString &caption, QWidget *window);

protected:
    bool HasOwnBehaviour() const override { return true; }
    void Run() override;

private:
    QWidget *window_;
};

} // namespace kartelo
