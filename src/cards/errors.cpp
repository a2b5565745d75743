/*
 * Turns failures into the Japanese messages shown to the user. The derived constructors fill a
 * text template with the values the throwing code supplies and pass the result to the base. The
 * base keeps it as a QString and gives std::runtime_error the UTF-8 form.
 */
#include "errors.h"

#include "filename.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

EKarteloError::EKarteloError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}

// Keeps what follows the last slash: "src/cards/icon.cpp" gives "icon.cpp", and a path without a
// slash comes back whole.
static QString BaseName(const char *file)
{
    const QString path = QString::fromLocal8Bit(file);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// One arg() call fills the three places in a single pass, so a "%2" inside the assertion text is
// not itself replaced.
EAssertionFailed::EAssertionFailed(const QString &text, const char *file, int line)
    : EKarteloError(u"%1 (%2, %3 行)"_s.arg(text, BaseName(file), QString::number(line)))
{
}

EListError::EListError(qsizetype index) : EKarteloError(u"リストのインデックスが範囲を超えています (%1)"_s.arg(index))
{
}

EConvertError::EConvertError(const QString &sourceClass, const QString &targetClass)
    : EKarteloError(u"%1 を %2 に代入することはできません"_s.arg(sourceClass, targetClass))
{
}

EReadError::EReadError() : EKarteloError(u"ストリームからの読み込みエラー"_s) {}

EWriteError::EWriteError() : EKarteloError(u"ストリームへの書き込みエラー"_s) {}

EInvalidGraphic EInvalidGraphic::Bitmap() { return EInvalidGraphic(u"ビットマップイメージが不正です"_s); }

EInvalidGraphic EInvalidGraphic::Icon() { return EInvalidGraphic(u"アイコンイメージが不正です"_s); }

EInvalidGraphic EInvalidGraphic::Metafile() { return EInvalidGraphic(u"メタファイルが不正です"_s); }

EInvalidGraphic EInvalidGraphic::UnknownExtension(const QString &extension)
{
    return EInvalidGraphic(u"拡張子 .%1 の画像形式は処理できません"_s.arg(ShownText(extension)));
}

EFOpenError::EFOpenError(const QString &path) : EKarteloError(u"ファイル %1 は開けません"_s.arg(ShownFileName(path))) {}

EFCreateError::EFCreateError(const QString &path) : EKarteloError(u"ファイル %1 を作成できません"_s.arg(path)) {}

} // namespace kartelo
