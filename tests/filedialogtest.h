#pragma once

// Answering Qt's own file dialogs from tests.

#include <QFileDialog>
#include <QLineEdit>
#include <QtTest>

namespace testutil {

using namespace Qt::Literals::StringLiterals;

// Puts a name into the dialog's file name field and presses Enter there, as a user who typed
// it would. The field must have the focus first, as it has for a user typing: without it the
// dialog replaces the text with the files its list selects. The text is set at once rather
// than typed key by key: typed keys open the name completer, whose list fills in from another
// thread and, when it shows in time, takes the Enter for itself.
inline void EnterFileName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    QVERIFY(edit);
    dialog->activateWindow();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace testutil
