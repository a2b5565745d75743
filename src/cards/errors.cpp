#include "errors.h"

namespace kartelo {

KarteloError::KarteloError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

static QString BaseName(const char *file)
{
    const QString path = QString::fromLocal8Bit(file);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

EAssertionFailed::EAssertionFailed(const QString &text, const char *file, int line)
    : KarteloError(QStringLiteral(u"%1 (%2, %3 行)").arg(text, BaseName(file)).arg(line))
{
}

EListError::EListError(qsizetype index)
    : KarteloError(QStringLiteral(u"リストのインデックスが範囲を超えています (%1)").arg(index))
{
}

EConvertError::EConvertError(const QString &sourceClass, const QString &targetClass)
    : KarteloError(QStringLiteral(u"%1 を %2 に代入することはできません").arg(sourceClass, targetClass))
{
}

EReadError::EReadError() : KarteloError(QStringLiteral(u"ストリームからの読み込みエラー")) {}

EWriteError::EWriteError() : KarteloError(QStringLiteral(u"ストリームへの書き込みエラー")) {}

EInvalidGraphic EInvalidGraphic::Bitmap()
{
    return EInvalidGraphic(QStringLiteral(u"ビットマップイメージが不正です"));
}

EInvalidGraphic EInvalidGraphic::Icon()
{
    return EInvalidGraphic(QStringLiteral(u"アイコンイメージが不正です"));
}

EInvalidGraphic EInvalidGraphic::Metafile()
{
    return EInvalidGraphic(QStringLiteral(u"メタファイルが不正です"));
}

EInvalidGraphic EInvalidGraphic::UnknownExtension(const QString &extension)
{
    return EInvalidGraphic(QStringLiteral(u"拡張子 .%1 の画像形式は処理できません").arg(extension));
}

EFOpenError::EFOpenError(const QString &path)
    : KarteloError(QStringLiteral(u"ファイル %1 は開けません").arg(path))
{
}

} // namespace kartelo
