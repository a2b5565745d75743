#pragma once

#include "bitmap.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace kartelo {

// The distinct pictures some holders keep, and the bytes they take: the pixels (or the
// compressed file's bytes), the colour table and the decoded top-left when it is made.
// A picture held by several steps or cards counts once.
class TPictureSet
{
public:
    void Add(const TBitmap &picture);
    qsizetype Count() const { return qsizetype(held_.size()); }
    qint64 Bytes() const { return bytes_; }

    // The bytes one picture's contents take in memory.
    static qint64 BytesOf(const TBmpImage &image);

private:
    std::unordered_set<const TBmpImage *> held_;
    qint64 bytes_ = 0;
};

// Makes pictures with the same contents one picture. A picture loaded again from the same
// file (or a file with the same picture) is a new object with its own pixels; interned, it
// becomes the picture already held, so a history that loads and clears one picture a
// thousand times holds its pixels once. The pool only refers to the pictures: it keeps none
// of them alive.
class TPicturePool
{
public:
    // The picture held under the same contents when there is one still alive, else the
    // picture itself, which is remembered. An empty picture stays empty.
    TBitmap Intern(const TBitmap &picture);

    // Whether two pictures hold the same bytes, and so are written to a file alike.
    static bool SameContents(const TBmpImage &a, const TBmpImage &b);

private:
    std::vector<std::weak_ptr<const TBmpImage>> known_;
};

} // namespace kartelo
