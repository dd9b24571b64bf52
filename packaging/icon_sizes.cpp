// Draws the program's icon at the hicolor theme's sizes:
//   brassmoor_icon_sizes PICTURE FOLDER SIZE...
// writes FOLDER/<size>x<size>/apps/brassmoor.png for each size.
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

// Loads the picture named by the first argument and, for each size argument N, writes a square PNG
// named brassmoor.png into FOLDER/NxN/apps, creating that folder as needed. A picture that is
// already N by N is saved unchanged. Any other picture is scaled smoothly with its aspect ratio
// kept, so a picture that is not square comes out with one side below N. atoi reads "abc" as 0,
// which is rejected as not a size. Exit status is 2 for too few arguments or a bad size, 1 when
// the picture cannot be read or an icon cannot be written, and 0 otherwise; icons written before a
// failure stay on disk.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: brassmoor_icon_sizes PICTURE FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "brassmoor_icon_sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString root = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "brassmoor_icon_sizes: not a size: %s\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QImage icon =
            picture.size() == QSize(size, size)
                ? picture
                : picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !icon.save(folder + QStringLiteral("/brassmoor.png"))) {
            std::fprintf(stderr, "brassmoor_icon_sizes: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
