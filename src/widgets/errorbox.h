#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace kartelo {

// The application's default error handler.
//
// Every slot or event handler that can throw hands the exception to HandleException (or runs
// its body through RunGuarded, or is connected through ConnectGuarded), so that no exception
// unwinds through a Qt frame. The error's
// message is shown in a critical message box with one OK button, captioned with the
// application's title, and the program goes on.

// The caption of the error box: the program file's name (QCoreApplication::applicationName,
// which defaults to the executable's name).
QString ApplicationTitle();

// The text the box shows for a message: the message with "." appended when its last character
// sorts after ".". Characters are compared as Unicode code points. For every character of code
// page 932 this is the same as comparing the character's first byte, since every character
// outside ASCII lies above U+007F there and has a first byte above 0x7F in the code page. An
// empty message stays empty.
QString ErrorBoxText(const QString &message);

// The message an exception carries: a EKarteloError's own text, what() of any other standard
// exception, a fixed text for anything else.
QString ExceptionMessage(std::exception_ptr error);

// Shows the message in the error box (modal, over the active window) and returns when the
// user has closed it.
void ShowErrorBox(const QString &message);

// The default error handler: shows the exception's message. Never throws.
void HandleException(std::exception_ptr error) noexcept;

// Runs body; an exception it throws ends it and goes to HandleException. Never throws.
template <typename F>
void RunGuarded(F &&body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

// Connects the signal to a handler run through RunGuarded, for as long as context lives. The
// handler is a callable or a member function of context, taking the signal's arguments or
// none of them.
template <typename Sender, typename Signal, typename Context, typename Handler>
QMetaObject::Connection ConnectGuarded(const Sender *sender, Signal signal, Context *context, Handler handler)
{
    return QObject::connect(sender, signal, context, [context, handler](auto &&...args) -> void {
        RunGuarded([&] {
            if constexpr (std::is_member_function_pointer_v<Handler>) {
                if constexpr (std::is_invocable_v<Handler, Context *, decltype(args)...>)
                    std::invoke(handler, context, std::forward<decltype(args)>(args)...);
                else
                    std::invoke(handler, context);
            } else if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>) {
                std::invoke(handler, std::forward<decltype(args)>(args)...);
            } else {
                std::invoke(handler);
            }
        });
    });
}

} // namespace kartelo
