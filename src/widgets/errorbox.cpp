/*
 * Turns an exception into a message and shows it in a modal box. HandleException chains the steps:
 * ExceptionMessage picks the text by type, ErrorBoxText ends it with a full stop, and ShowErrorBox
 * waits for the user.
 */
#include "errorbox.h"

#include "errors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <new>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

QString ErrorBoxText(const QString &message)
{
    if (message.isEmpty())
        return message;
    char32_t last = message.back().unicode();
    const qsizetype n = message.size();
    if (n >= 2 && message.at(n - 1).isLowSurrogate() && message.at(n - 2).isHighSurrogate())
        last = QChar::surrogateToUcs4(message.at(n - 2), message.at(n - 1));
    // Compares code points: "abc" becomes "abc.", while "abc!" stays as it is, since ! (U+0021)
    // lies below the full stop (U+002E).
    return last > U'.' ? message + u'.' : message;
}

// The error must not be null, as rethrow_exception requires. The first matching handler wins, so
// std::bad_alloc has to stand before its base std::exception.
QString ExceptionMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EKarteloError &e) {
        return e.Message();
    } catch (const std::bad_alloc &) {
        return u"メモリが不足しています"_s;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"不明なエラーが発生しました"_s;
    }
}

void ShowErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void HandleException(std::exception_ptr error) noexcept
{
    try {
        ShowErrorBox(ExceptionMessage(error));
    } catch (...) {
        // Showing the box failed (out of memory, most likely): there is nobody left to tell
        // but the terminal, and the program must go on.
        std::fputs("kartelo: an error could not be shown\n", stderr);
    }
}

} // namespace kartelo
