// Writes the demo scenario folder: data files, pictures, waves and videos for trains 789 and 701.
#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <string>

#include "Bitmaps.h"
#include "DataFiles.h"
#include "OpenData.h"
#include "Opening.h"
#include "Route.h"
#include "RouteVideo.h"
#include "Track.h"
#include "Waves.h"

// Qt's own notes (such as the missing XDG_RUNTIME_DIR of a root shell or container) are shown
// only with EVO_VERBOSE=1; errors always.
void quietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const QByteArray verbose = qgetenv("EVO_VERBOSE");
    if ((!verbose.isEmpty() && verbose != "0") || type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

int main(int argc, char** argv) {
    // The open data of one route, for the import's tests: no media, written in a moment.
    if (argc == 4 && std::string(argv[1]) == "--open-data") {
        try {
            const std::string prefix = argv[3];
            const demogen::Route r =
                prefix == "789" ? demogen::buildRoute789() : demogen::buildRoute701();
            demogen::writeOpenData(argv[2], r, {});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "evo_demogen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: evo_demogen OUTPUT_FOLDER | --open-data FOLDER 789|701\n");
        return 2;
    }
    const std::string root = argv[1];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQtNotes);
    QGuiApplication app(argc, argv);
    try {
        std::filesystem::remove_all(root); // nothing stale from an earlier generator
        std::filesystem::create_directories(root);
        const std::vector<demogen::Route> routes{demogen::buildRoute789(),
                                                 demogen::buildRoute701()};

        // The long route video on a thread of its own; everything else meanwhile.
        auto video789 =
            std::async(std::launch::async, [&] { demogen::renderRouteVideo(root, routes[0]); });
        for (const demogen::Route& r : routes) {
            demogen::writeLineFile(root, r);
            demogen::writeTrainFile(root, r.prefix);
            demogen::writeTrack(root, r);
        }
        demogen::writeMascon(root);
        demogen::writeStrings(root);
        demogen::writeOperation(root);
        demogen::writeReadme(root);
        demogen::writeAllBitmaps(root, routes);
        demogen::writeTitlePicture(root);
        demogen::writeOpeningMovie(root);
        demogen::writeAllWaves(root, routes);
        demogen::renderRouteVideo(root, routes[1]);
        video789.get();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "evo_demogen: %s\n", e.what());
        return 1;
    }
    return 0;
}
