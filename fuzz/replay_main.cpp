// Replays files (or every file in folders) through a fuzz target without libFuzzer, so the
// corpora run as ordinary tests. A path that cannot be read is an error, except one given
// after --if-present: that one is skipped with a line saying so when it is not there.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <utility>

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    int count = 0;
    bool optional = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--if-present"_s) {
            optional = true;
            continue;
        }
        if (std::exchange(optional, false) && !QFileInfo::exists(arg)) {
            std::printf("SKIP   : %s: %s is not there, so its files were not replayed: put them there, or configure "
                        "with -DKARTELO_SHARED_TESTDATA=<folder holding it>, to replay them\n",
                        qPrintable(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()), qPrintable(arg));
            continue;
        }
        QStringList files;
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        } else {
            files << arg;
        }
        for (const QString &path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 2;
            }
            const QByteArray bytes = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
