#pragma once

#include <QByteArray>

namespace kartelo {

// A metafile read from a metafile file: an enhanced metafile or a placeable Windows
// metafile, kept as the file's bytes with the size its header declares.
class TMetafile
{
public:
    // Reads a whole metafile file. It is an enhanced metafile when longer than 100 bytes
    // with a header record (type 1) first and " EMF" at byte 40, else a placeable Windows
    // metafile. Throws EReadError when an enhanced metafile ends before the size its header
    // gives, and EInvalidGraphic (metafile) when a placeable header's key or checksum is
    // wrong or the enhanced header cannot make a metafile.
    static TMetafile FromFileBytes(const QByteArray &bytes);
    // Throws what FromFileBytes throws for a file of `size` bytes that begins with `head`, as
    // far as that decides it, so that a file that is no metafile is refused before it is read.
    // Returns how much of the file the metafile takes: an enhanced metafile's declared length
    // (never less than the head), else the whole file.
    static qint64 CheckFileStart(QByteArrayView head, qint64 size);

    bool Enhanced() const { return enhanced_; }
    // The declared size in screen pixels (96 per inch), never negative.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The metafile's bytes: an enhanced metafile's declared length, or the whole file.
    const QByteArray &Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    bool enhanced_ = false;
    int width_ = 0;
    int height_ = 0;
};

} // namespace kartelo
