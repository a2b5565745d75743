#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kartelo {

// A file's size and last modification, to tell whether it changed since it was read.
struct TFileStamp
{
    qint64 Size = 0;
    QDateTime Modified;

    bool operator==(const TFileStamp &other) const = default;
    // The stamp of the regular file at the path; none when there is none.
    static std::optional<TFileStamp> Of(const QString &path);
};

// The side file of a recovery copy: what the copy is of, for the list a user chooses from.
struct TRecoveryInfo
{
    enum class TState {
        Open,    // written by an editor that holds the set still, or held it when it ended abnormally
        Dropped, // the editor ended, or replaced the set, with the changes unsaved
        Kept,    // offered back after an abnormal end, and kept for later
    };

    // The card set file the set belongs to; empty for a set never saved.
    QString FileName;
    QDateTime Written;
    qsizetype Kinds = 0;
    qsizetype Cards = 0;
    qint64 ProcessId = 0;
    // The size of the copy as written, so that a copy cut short is known; 0 before the first
    // copy is in place.
    qint64 Bytes = 0;
    // While a new copy is put in place: its size. A copy of either size is whole.
    std::optional<qint64> NextBytes;
    // FileName's stamp when the set was opened from it or saved to it.
    std::optional<TFileStamp> Original;
    TState State = TState::Open;

    QByteArray ToJson() const;
    // None for text that is not a side file.
    static std::optional<TRecoveryInfo> FromJson(const QByteArray &json);
};

} // namespace kartelo
