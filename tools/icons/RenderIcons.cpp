// evo_icons SVG OUTDIR SIZE...: renders the SVG into OUTDIR/SIZExSIZE/apps/evoruvozu.png for
// each size, with a transparent background.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Qt's own notes (such as the missing XDG_RUNTIME_DIR of a root shell or container) are shown
// only with EVO_VERBOSE=1; errors always.
void quietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const QByteArray verbose = qgetenv("EVO_VERBOSE");
    if ((!verbose.isEmpty() && verbose != "0") || type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

int main(int argc, char** argv) {
    qInstallMessageHandler(quietQtNotes);
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: evo_icons SVG OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "evo_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "evo_icons: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            svg.render(&p);
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QStringLiteral("/evoruvozu.png"));
        if (!out.mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "evo_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
