// gallery SET OUTDIR: a static web page of the set that opens from the folder in any browser:
// every card with its preview, texts and values, a filter box that reads queries as the
// editor's find does, and sorting.
#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "filename.h"
#include "outputfile.h"
#include "setfile.h"
#include "setstats.h"
#include "verbs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// The previews are enlarged by whole pixels; the page shows them at this size.
constexpr int kScale = 2;

const QString kPictures = u"cards"_s;

// The abilities in the order the editor's details panel shows them, as indexes of
// kAbilityFields.
constexpr std::array<size_t, 6> kPanelOrder = {0, 1, 2, 4, 3, 5};

// A field's key in cards.js: its name with a small first letter (addRes, sage).
QString KeyOf(const char16_t *name)
{
    QString key = QString::fromUtf16(name);
    key[0] = key[0].toLower();
    return key;
}

QString Html(const QString &text) { return text.toHtmlEscaped(); }

// A message's lines as the page shows them: escaped, the CR LF between them kept as line
// breaks that the style shows.
QString MessageText(const TCard &card)
{
    QString text = FromAnsi(card.Msg);
    text.replace(u"\r\n"_s, u"\n"_s);
    return text;
}

QString ShownName(const QString &name) { return name.isEmpty() ? u"（名前なし）"_s : name; }

QString CardHtml(const TCard &card, const QString &kind, const QString &id, const QString &picture)
{
    const QString name = ShownName(FromAnsi(card.Name));
    QString html = u"<li class=\"card\" id=\"%1\">\n"_s.arg(id);
    html += u"<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4のカード\">\n"_s.arg(picture)
                .arg(kCardWidth * kScale)
                .arg(kCardHeight * kScale)
                .arg(Html(u"「"_s + name + u"」"_s));
    html += u"<div class=\"details\">\n<h3>%1</h3>\n"_s.arg(Html(name));
    html += u"<p class=\"kind\">種類: %1</p>\n"_s.arg(Html(kind));
    html += u"<dl class=\"abilities\">\n"_s;
    for (const size_t i : kPanelOrder) {
        const TAbilityField &a = kAbilityFields[i];
        html += u"<div><dt>%1</dt><dd>%2</dd></div>\n"_s.arg(QString::fromUtf16(a.Label)).arg(card.*a.Field);
    }
    html += u"</dl>\n"_s;
    QStringList ticked;
    for (const TAttributeField &a : kAttributeFields)
        if (card.*a.Field != 0)
            ticked.append(u"<li>%1</li>"_s.arg(QString::fromUtf16(a.Label)));
    html += ticked.isEmpty() ? u"<p class=\"attributes\">属性なし</p>\n"_s
                             : u"<ul class=\"attributes\" aria-label=\"属性\">%1</ul>\n"_s.arg(ticked.join(QString()));
    if (const QString message = MessageText(card); !message.isEmpty())
        html += u"<p class=\"message\">%1</p>\n"_s.arg(Html(message));
    html += u"</div>\n</li>\n"_s;
    return html;
}

QJsonObject CardData(const TCard &card, const QString &kind)
{
    QJsonObject data{{u"name"_s, FromAnsi(card.Name)}, {u"kind"_s, kind}, {u"message"_s, MessageText(card)}};
    for (const size_t i : kPanelOrder)
        data.insert(KeyOf(kAbilityFields[i].Name), card.*kAbilityFields[i].Field);
    for (const TAttributeField &a : kAttributeFields)
        data.insert(KeyOf(a.Name), card.*a.Field != 0);
    return data;
}

QString Option(const QString &value, const QString &label)
{
    return u"<option value=\"%1\">%2</option>"_s.arg(value, label);
}

QString Controls()
{
    QString sortOptions = Option(u"order"_s, u"セットの順"_s) + Option(u"name"_s, u"名前"_s);
    for (const size_t i : kPanelOrder)
        sortOptions += Option(KeyOf(kAbilityFields[i].Name), QString::fromUtf16(kAbilityFields[i].Label));
    // Hidden until the script starts: without it the page is the whole list, in set order.
    return uR"(<form id="controls" role="search" aria-label="カードの絞り込み" hidden>
<div class="field query">
<label for="filter">絞り込み</label>
<input id="filter" type="search" autocomplete="off" spellcheck="false" placeholder="例: 荒らし R>=100 sage" aria-describedby="filter-help">
<p id="filter-help" class="help">言葉と条件を空白で区切ります。R, S, A, D, O, M (レス, まじれす, 荒らし, DQN, あおり, またーり) に &lt;, &lt;=, &gt;, &gt;=, =, != と数を続けると能力の条件、sage, trip, kotehan は属性 (頭に ! を付けると付いていないもの)。"..." で囲むと言葉そのもの。</p>
</div>
<div class="field">
<label for="target">検索する場所</label>
<select id="target"><option value="both">名前とぼやき</option><option value="names">名前</option><option value="messages">ぼやき</option></select>
</div>
<div class="checks">
<label><input id="match-case" type="checkbox"> 大文字と小文字を区別する</label>
<label><input id="kana" type="checkbox"> ひらがなとカタカナを区別しない</label>
</div>
<div class="field">
<label for="sort">並べ替え</label>
<select id="sort">)"_s
        + sortOptions + uR"(</select>
</div>
<div class="field">
<label for="order">順序</label>
<select id="order"><option value="ascending">小さい順</option><option value="descending">大きい順</option></select>
</div>
</form>
)"_s;
}

// A file of the page as the program carries it.
QByteArray Resource(const QString &name)
{
    QFile file(u":/gallery/"_s + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void CheckGallery(const Arguments &arguments) { RefuseStandardStream(arguments, 1, u"OUTDIR"_s); }

int Gallery(const Arguments &arguments)
{
    TCardManager set;
    const QString setPath = arguments.Positional[0];
    if (const int status = LoadSet(setPath, set); status != kExitOk)
        return status;
    const QDir out(arguments.Positional[1]);
    for (const QString &folder : {out.path(), out.filePath(kPictures)}) {
        if (WriteResult failure = MakeOutputFolder(folder)) {
            PrintError(failure->Message);
            return failure->Status;
        }
    }

    QString list;
    QJsonArray data;
    qsizetype total = 0;
    for (qsizetype k = 0; k < set.Count(); ++k) {
        TCardHolder &holder = *set.Items(k);
        const QString kind = FromAnsi(holder.Name);
        for (qsizetype c = 0; c < holder.Count(); ++c) {
            TCard &card = *holder.Items(c);
            const QString file = u"%1-%2.png"_s.arg(k + 1).arg(c + 1);
            const QImage &preview = card.RenderPreview().Image();
            const WriteResult failure =
                WritePngFile(out.filePath(kPictures + u'/' + file),
                             preview.scaled(preview.size() * kScale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
            card.ReleasePreview();
            if (failure) {
                PrintError(failure->Message);
                return failure->Status;
            }
            list += CardHtml(card, kind, u"card-%1-%2"_s.arg(k + 1).arg(c + 1), kPictures + u'/' + file);
            data.append(CardData(card, kind));
            ++total;
        }
    }

    const QString title = setPath == u"-"_s ? u"カード一覧"_s : QFileInfo(setPath).completeBaseName();
    QString page = uR"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src 'self' file:; style-src 'self' file:; script-src 'self' file:">
<meta name="generator" content="kartelo-cli">
<title>%1</title>
<link rel="stylesheet" href="gallery.css">
<script src="cards.js" defer></script>
<script src="gallery.js" defer></script>
</head>
<body>
<header>
<h1>%1</h1>
<p class="summary">%2 種類、%3 枚のカード</p>
</header>
<main>
)"_s.arg(Html(title))
                       .arg(set.Count())
                       .arg(total);
    page += Controls();
    page += u"<p id=\"status\" role=\"status\" aria-live=\"polite\"></p>\n<h2 class=\"visually-hidden\">カード</h2>\n"
            u"<ul id=\"cards\">\n"_s;
    page += list;
    page += u"</ul>\n</main>\n</body>\n</html>\n"_s;

    // The data as a script, which a page opened from file:// may load where it may fetch
    // nothing. JSON is a script's literal as it is; "<" is written escaped all the same.
    QByteArray script = "window.KARTELO_CARDS = " + QJsonDocument(data).toJson(QJsonDocument::Compact) + ";\n";
    script.replace("<", "\\u003c");

    const QList<std::pair<QString, QByteArray>> files{{u"index.html"_s, page.toUtf8()},
                                                      {u"cards.js"_s, script},
                                                      {u"gallery.js"_s, Resource(u"gallery.js"_s)},
                                                      {u"gallery.css"_s, Resource(u"gallery.css"_s)}};
    for (const auto &[name, bytes] : files) {
        if (const WriteResult failure = WriteOutputFile(out.filePath(name), bytes)) {
            PrintError(failure->Message);
            return failure->Status;
        }
    }
    PrintLine(u"index.html: %1"_s.arg(total == 1 ? u"1 card"_s : u"%1 cards"_s.arg(total)));
    return kExitOk;
}

} // namespace kartelo::cli
