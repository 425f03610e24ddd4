// "New route from a video": the dialog, then the folder made from the demo, the video
// converted (or placed as it is) with a progress bar and cancel, and the new route opened.
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>

#include "gui/studio/NewRouteDialog.h"
#include "gui/studio/StudioFrameSource.h"
#include "gui/studio/StudioTrackMemory.h"
#include "gui/studio/StudioWindow.h"
#include "media/RouteVideoConvert.h"
#include "media/TextCodec.h"
#include "studio/NewRoute.h"
#include "studio/RouteDocument.h"
#include "track/TrackFile.h"

namespace evo {

namespace fs = std::filesystem;

namespace {

// Converts on a thread of its own while the window shows the progress; the cancel button stops
// the conversion at its next batch of frames.
VideoConvertResult convertWithProgress(QWidget* parent, const VideoConvertOptions& options) {
    QProgressDialog progress(
        QCoreApplication::translate("evo::StudioWindow", "Converting the video to 480 x 240…"),
        QCoreApplication::translate("evo::StudioWindow", "Cancel"), 0, 1000, parent);
    progress.setObjectName(QStringLiteral("ConvertProgress"));
    progress.setWindowTitle(
        QCoreApplication::translate("evo::StudioWindow", "New route from a video"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);

    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<int> permille{0};
    std::atomic<long long> frames{0};
    VideoConvertResult result;
    std::thread worker([&] {
        result = convertRouteVideo(options, [&](const VideoConvertProgress& p) {
            permille = static_cast<int>(std::lround(std::clamp(p.fraction, 0.0, 1.0) * 1000));
            frames = p.framesDone;
            return !cancel.load();
        });
        done = true;
    });
    QTimer poll;
    QEventLoop loop;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress.wasCanceled()) {
            cancel = true;
        }
        if (done) {
            loop.quit();
            return;
        }
        progress.setValue(std::min(permille.load(), 999));
        progress.setLabelText(
            QCoreApplication::translate("evo::StudioWindow",
                                        "Converting the video to 480 x 240… %1 frames")
                .arg(frames.load()));
    });
    poll.start(100);
    loop.exec();
    worker.join();
    progress.reset();
    return result;
}

// Removes a folder that the studio made for a route that did not come to be.
void removeMade(const fs::path& folder, bool existedBefore) {
    // A folder that was there before is kept and only emptied, while one made for this route goes
    // with all it holds. A removal that fails is passed over, so the caller's own message is still
    // shown.
    std::error_code ec;
    if (existedBefore) {
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            fs::remove_all(e.path(), ec);
        }
    } else {
        fs::remove_all(folder, ec);
    }
}

} // namespace

void StudioWindow::newRouteFromVideo(const QString& video) {
    if (!settleChanges()) {
        return;
    }
    NewRouteDialog dialog(this);
    QString chosen = video;
    if (chosen.isEmpty() && !editor_ && source_->isOpen()) {
        // A video opened to look at is the one to make the route of.
        chosen = QString::fromStdString(source_->path());
    }
    // What was chosen last time (also when it was cancelled) comes back, unless another video
    // is asked for now.
    if (newRouteChoices_ && (chosen.isEmpty() || chosen == newRouteChoices_->video)) {
        dialog.restore(*newRouteChoices_);
    } else if (!chosen.isEmpty()) {
        dialog.setVideo(chosen);
    }
    const int answer = dialog.exec();
    newRouteChoices_ = dialog.choices();
    if (answer != QDialog::Accepted) {
        return;
    }
    setPlaying(false);
    NewRouteRequest request;
    request.demoFolder = services_.demoFolder;
    request.folder = dialog.folder().toStdString();
    request.prefix = dialog.prefix().toStdString();
    request.lineName = utf8ToCp932(dialog.lineName().toStdString());
    if (request.demoFolder.empty()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The installed demo scenario is not found: a new "
                                            "route takes its train from it."));
        return;
    }
    if (const std::string problem = newRouteProblem(request); !problem.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(problem));
        return;
    }
    std::error_code ec;
    const bool existed = fs::exists(request.folder, ec);
    std::string cutShort; // the converted video ends before the camera's file says
    try {
        makeRouteFolder(request);
        int frames = 0;
        double rate = dialog.facts().frameRate;
        if (dialog.videoFitsAsItIs()) {
            placeRouteVideo(dialog.video().toStdString(), request.folder);
            frames = static_cast<int>(dialog.facts().frameCount);
        } else {
            VideoConvertOptions options;
            options.input = dialog.video().toStdString();
            options.output = newRouteVideoPath(request.folder).string();
            options.size = dialog.videoSize();
            if (options.size.kind == VideoSize::Kind::Classic) {
                options.crop = dialog.crop();
            }
            const VideoConvertResult result = convertWithProgress(this, options);
            if (result.status != VideoConvertStatus::Done) {
                removeMade(request.folder, existed);
                if (result.status != VideoConvertStatus::Cancelled) {
                    QMessageBox::warning(this, windowTitle(),
                                         tr("The video was not converted.\n%1")
                                             .arg(QString::fromStdString(result.message)));
                } else {
                    statusBar()->showMessage(tr("Cancelled: no route was made"));
                }
                return;
            }
            frames = static_cast<int>(result.frames);
            rate = result.frameRate;
            cutShort = result.warning;
        }
        const RouteDocument doc = newRouteDocument(request, frames, rate);
        saveFileKeepingBackup(request.folder / (request.prefix + "_line.txt"), doc.toBytes());
    } catch (const std::exception& e) {
        removeMade(request.folder, existed);
        QMessageBox::warning(this, windowTitle(),
                             tr("The route was not made.\n%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (!cutShort.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(cutShort));
    }
    newRouteChoices_.reset(); // made: the next new route starts afresh
    // A new route has no track yet, even where an earlier route of the same name had one.
    rememberTrack(request.folder / (request.prefix + "_line.txt"), {});
    if (openScenario(request.folder.string(), request.prefix)) {
        // The converted copy keeps no recording time; the camera's file told it.
        if (const auto recorded = parseIsoTime(dialog.facts().creationTime)) {
            videoRecorded_ = *recorded;
        }
        statusBar()->showMessage(QStringLiteral("Made %1: a first and a last station, ready to "
                                                "drive. Add stations, signals and limits, or "
                                                "import the GPS track.")
                                     .arg(QString::fromStdString(request.folder.string())));
    }
}

} // namespace evo
