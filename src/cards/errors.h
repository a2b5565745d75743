#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace kartelo {

// Base of every error the card library raises. The message is the exact text shown to
// the user; what() gives it as UTF-8.
class EKarteloError : public std::runtime_error
{
public:
    explicit EKarteloError(const QString &message);
    QString Message() const { return message_; }

private:
    QString message_;
};

// A failed assertion: "<text> (<source file>, <line> 行)".
class EAssertionFailed : public EKarteloError
{
public:
    EAssertionFailed(const QString &text, const char *file, int line);
};

// Index outside an owning list: "リストのインデックスが範囲を超えています (%d)".
class EListError : public EKarteloError
{
public:
    explicit EListError(qsizetype index);
};

// Assign from an object of another class: "%s を %s に代入することはできません".
class EConvertError : public EKarteloError
{
public:
    EConvertError(const QString &sourceClass, const QString &targetClass);
};

// A stream ended inside a structure that must be complete: "ストリームからの読み込みエラー".
class EReadError : public EKarteloError
{
public:
    EReadError();
};

// A stream took fewer bytes than written: "ストリームへの書き込みエラー".
class EWriteError : public EKarteloError
{
public:
    EWriteError();
};

// A picture that cannot be made from its bytes, or a picture file of an unknown kind.
class EInvalidGraphic : public EKarteloError
{
public:
    using EKarteloError::EKarteloError;
    static EInvalidGraphic Bitmap();   // "ビットマップイメージが不正です"
    static EInvalidGraphic Icon();     // "アイコンイメージが不正です"
    static EInvalidGraphic Metafile(); // "メタファイルが不正です"
    static EInvalidGraphic UnknownExtension(const QString &extension);
};

// A file that cannot be opened for reading: "ファイル %s は開けません".
class EFOpenError : public EKarteloError
{
public:
    explicit EFOpenError(const QString &path);
};

// A file that cannot be created for writing: "ファイル %s を作成できません".
class EFCreateError : public EKarteloError
{
public:
    explicit EFCreateError(const QString &path);
};

// Throws EAssertionFailed with the file's base name and line when cond is false.
#define KARTELO_ASSERT(cond, text)                                                                                     \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            throw ::kartelo::EAssertionFailed((text), __FILE__, __LINE__);                                             \
    } while (false)

} // namespace kartelo
