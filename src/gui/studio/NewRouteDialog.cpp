/*
 * Lets the user pick a cab video, choose the part of its picture to keep and name the route to be
 * made from it. setVideo reads the video's facts and a first picture into preview_, and those
 * facts bound the time slider and the crop. The crop itself lives in CropView, in picture pixels:
 * dragging, the wheel and typed numbers end in CropView::setCrop, whose cropChanged signal writes
 * the numbers back into the boxes. updateOk derives the message and the state of the OK button
 * from the fields and preview_, so it has to run after a change to either.
 */
#include "gui/studio/NewRouteDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "gui/OpenFileDialog.h"

namespace evo {

// ---- CropView

CropView::CropView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CropView"));
    setMinimumSize(320, 180);
    setToolTip(QStringLiteral("The part of the picture the cab shows: drag it, or turn the wheel "
                              "to make it larger or smaller"));
}

// Wraps the picture's 32-bit pixels, width * 4 bytes a row, and then copies them: a QImage built
// on a foreign buffer does not own it, and showPreviewAt passes an image that ends with that call.
// The crop is left as it was, so another moment of the same video can be shown under it.
void CropView::setPicture(const Image& picture) {
    picture_ = picture.empty()
                   ? QImage()
                   : QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                            picture.height, picture.width * 4, QImage::Format_RGB32)
                         .copy();
    update();
}

// Takes the crop as given; clamping is up to moveCrop and NewRouteDialog::setCrop. The signal goes
// out even when the crop is unchanged, which puts the number boxes right again after a typed value
// was clamped back to the present crop.
void CropView::setCrop(const CropRect& crop) {
    crop_ = crop;
    update();
    Q_EMIT cropChanged(crop_);
}

// The largest rectangle of the picture's proportions that fits the widget, centred. A 1920 x 1080
// picture in a 640 x 400 widget becomes 640 x 360 at (0, 20). Empty without a picture, which the
// callers test before they divide by its width.
QRect CropView::pictureRect() const {
    if (picture_.isNull()) {
        return {};
    }
    QSize size = picture_.size();
    size.scale(this->size(), Qt::KeepAspectRatio);
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

QRect CropView::cropRectOnScreen() const {
    const QRect p = pictureRect();
    if (p.isEmpty()) {
        return {};
    }
    // Screen pixels per picture pixel. In a 640 x 400 widget with a 1920 x 1080 picture f is 1/3,
    // so a crop of 1920 x 960 at y = 60 is drawn 640 x 320 at y = 20 + 20 = 40.
    const double f = static_cast<double>(p.width()) / picture_.width();
    return QRectF(p.left() + crop_.x * f, p.top() + crop_.y * f, crop_.width * f, crop_.height * f)
        .toRect();
}

void CropView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (picture_.isNull()) {
        p.setPen(QColor(0xa0, 0xa0, 0xa0));
        p.drawText(rect(), Qt::AlignCenter, tr("Choose a video to see its picture"));
        return;
    }
    const QRect pic = pictureRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pic, picture_);
    // Dim what the cab will not show.
    const QRect c = cropRectOnScreen();
    // Subtracting the crop leaves the strips around it as separate rectangles, so the dimming
    // covers no pixel twice and leaves the crop bright.
    QRegion outside(pic);
    outside -= QRegion(c);
    for (const QRect& r : outside) {
        p.fillRect(r, QColor(0, 0, 0, 150));
    }
    p.setPen(QPen(QColor(0xff, 0xd0, 0x00), 2));
    // drawRect's outline reaches one pixel past the rectangle's width and height; the -1 keeps the
    // right and bottom edges on the crop.
    p.drawRect(c.adjusted(0, 0, -1, -1));
}

// Moves the crop without changing its size, stopping at the picture's edges. The inner max keeps
// the upper bound at 0 or more, as std::clamp requires, when the crop is larger than the picture
// or there is no picture.
void CropView::moveCrop(int x, int y) {
    CropRect c = crop_;
    c.x = std::clamp(x, 0, std::max(picture_.width() - c.width, 0));
    c.y = std::clamp(y, 0, std::max(picture_.height() - c.height, 0));
    setCrop(c);
}

void CropView::mousePressEvent(QMouseEvent* event) {
    const QRect pic = pictureRect();
    if (pic.isEmpty()) {
        return;
    }
    // The reverse of the factor in cropRectOnScreen: picture pixels per screen pixel. Mouse
    // positions are turned into picture pixels first, so grab_ and the crop share one unit.
    const double f = static_cast<double>(picture_.width()) / pic.width();
    const QPoint at((event->position().x() - pic.left()) * f,
                    (event->position().y() - pic.top()) * f);
    if (cropRectOnScreen().contains(event->position().toPoint())) {
        // Remembering where inside the rectangle it was taken keeps it from jumping to the pointer
        // at the first move.
        grab_ = at - QPoint(crop_.x, crop_.y);
    } else {
        grab_ = QPoint(crop_.width / 2, crop_.height / 2); // the rectangle centres on the click
        moveCrop(at.x() - grab_.x(), at.y() - grab_.y());
    }
    dragging_ = true;
}

void CropView::mouseMoveEvent(QMouseEvent* event) {
    const QRect pic = pictureRect();
    // A move without the left button held, or without a picture, ends the drag; a new press is
    // then needed to go on.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton) || pic.isEmpty()) {
        dragging_ = false;
        return;
    }
    const double f = static_cast<double>(picture_.width()) / pic.width();
    const QPoint at((event->position().x() - pic.left()) * f,
                    (event->position().y() - pic.top()) * f);
    moveCrop(at.x() - grab_.x(), at.y() - grab_.y());
}

void CropView::wheelEvent(QWheelEvent* event) {
    if (picture_.isNull()) {
        return;
    }
    // A usual wheel notch is 120 units. Turning it away from the user gives positive steps, which
    // shrink the rectangle.
    const int steps = event->angleDelta().y() / 120;
    const CropRect full = defaultCrop(picture_.width(), picture_.height());
    // 5 % of the largest rectangle a step, kept 2:1 and at least 480 x 240 source pixels when
    // the picture has them (no blow-up of a small part).
    const int minWidth = std::min(480, full.width);
    // With a largest width of 1920 one step is 96 pixels: 1920 becomes 1824 and the height 912.
    // When the largest width is below 480, both bounds are equal and the wheel leaves the size
    // there.
    int w = std::clamp(crop_.width - steps * full.width / 20, minWidth, full.width);
    // An even width makes the height exactly half of it.
    w -= w % 2;
    CropRect c;
    c.width = w;
    c.height = w / 2;
    // Half of the change goes to either side, so the rectangle grows and shrinks about its centre;
    // going from 1920 to 1824 moves x by 48.
    c.x = crop_.x + (crop_.width - w) / 2;
    c.y = crop_.y + (crop_.height - c.height) / 2;
    // The new size has to be in crop_ first, because moveCrop takes the size from there. It then
    // pushes a rectangle that grew past an edge back into the picture and emits the signal.
    crop_ = c;
    moveCrop(c.x, c.y);
    event->accept();
}

// ---- NewRouteDialog

NewRouteDialog::NewRouteDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewRoute"));
    setWindowTitle(tr("New route from a video"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);

    // Builds a path field with its Choose button. The field is handed back through the reference,
    // so video_ and folder_ are set by the time the connections below use them.
    auto fileRow = [this](QLineEdit*& edit, const QString& name, auto choose) {
        auto* row = new QHBoxLayout;
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        row->addWidget(edit, 1);
        auto* button = new QPushButton(tr("Choose…"), this);
        button->setObjectName(name + QStringLiteral("Choose"));
        connect(button, &QPushButton::clicked, this, choose);
        row->addWidget(button);
        return row;
    };
    form->addRow(tr("Cab video:"), fileRow(video_, QStringLiteral("Video"), [this] {
                     const QString path = chooseFileToOpen(
                         this, tr("Choose the cab video"), QDir::homePath(),
                         QStringLiteral("Videos (*.mp4 *.mov *.m4v *.mkv *.avi *.webm *.mts "
                                        "*.ts);;All files (*)"));
                     if (!path.isEmpty()) {
                         setVideo(path);
                     }
                 }));
    form->addRow(tr("New scenario folder:"), fileRow(folder_, QStringLiteral("Folder"), [this] {
                     const QString path = QFileDialog::getSaveFileName(
                         this, tr("The scenario folder to make"), folder(), {}, nullptr,
                         QFileDialog::ShowDirsOnly);
                     if (!path.isEmpty()) {
                         // setText does not emit textEdited, so a folder picked in the file dialog
                         // has to be marked as the user's own by hand.
                         folder_->setText(path);
                         folderTyped_ = true;
                     }
                 }));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("LineName"));
    form->addRow(tr("Route name:"), name_);
    prefix_ = new QLineEdit(QStringLiteral("789"), this);
    prefix_->setObjectName(QStringLiteral("Prefix"));
    prefix_->setToolTip(QStringLiteral("The train of the new route; 789 drives it with the title "
                                       "window's first train button"));
    form->addRow(tr("Train prefix:"), prefix_);
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("VideoSize"));
    // The items go in before currentIndexChanged is connected: the first one added already changes
    // the index, and updateOk would then reach problem_ and buttons_ while they are still null.
    size_->addItem(tr("480 x 240 (classic cab)"), QStringLiteral("classic"));
    size_->addItem(tr("1280 x 720 (wide view)"), QStringLiteral("1280x720"));
    size_->addItem(tr("1920 x 1080 (wide view)"), QStringLiteral("1920x1080"));
    size_->addItem(tr("The video's own size (wide view)"), QStringLiteral("source"));
    form->addRow(tr("Video size:"), size_);
    // textEdited comes from the user's typing and not from setText, so the folder that setVideo
    // proposes does not count as typed.
    connect(folder_, &QLineEdit::textEdited, this, [this] { folderTyped_ = true; });
    // editingFinished comes on Return or when the field loses the focus, so the video is not
    // opened at each letter typed.
    connect(video_, &QLineEdit::editingFinished, this, [this] { setVideo(video_->text()); });
    for (QLineEdit* e : {folder_, prefix_, video_}) {
        connect(e, &QLineEdit::textChanged, this, &NewRouteDialog::updateOk);
    }

    facts_ = new QLabel(this);
    facts_->setObjectName(QStringLiteral("VideoFacts"));
    column->addWidget(facts_);
    crop_ = new CropView(this);
    column->addWidget(crop_, 1);
    auto* whenRow = new QHBoxLayout;
    whenRow->addWidget(new QLabel(tr("Picture at:"), this));
    when_ = new QSlider(Qt::Horizontal, this);
    when_->setObjectName(QStringLiteral("PreviewTime"));
    when_->setRange(0, 0);
    whenRow->addWidget(when_, 1);
    auto* whole = new QToolButton(this);
    whole->setText(tr("Largest"));
    whole->setToolTip(tr("The largest 2:1 part of the picture, centred"));
    whenRow->addWidget(whole);
    column->addLayout(whenRow);
    // The crop as numbers in the video's pixels, as --convert-video --crop takes them.
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel(tr("Crop (video pixels):"), this));
    const char* names[] = {"CropX", "CropY", "CropWidth", "CropHeight"};
    const QString labels[] = {tr("left"), tr("top"), tr("width"), tr("height")};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labels[i], this);
        auto* number = new QSpinBox(this);
        number->setObjectName(QString::fromLatin1(names[i]));
        number->setRange(0, 16384);
        // Without this, typing 1280 would report 1, 12 and 128 on the way, and setCrop would clamp
        // and rewrite the box in the middle of the typing.
        number->setKeyboardTracking(false);
        label->setBuddy(number);
        numbers->addWidget(label);
        numbers->addWidget(number);
        cropNumbers_[static_cast<std::size_t>(i)] = number;
        connect(number, &QSpinBox::valueChanged, this, [this, i] { cropTyped(i); });
    }
    numbers->addStretch(1);
    column->addLayout(numbers);
    connect(crop_, &CropView::cropChanged, this, &NewRouteDialog::showCropNumbers);
    // An HD size keeps the picture's middle 16:9 (or all of it): the 2:1 crop is not used.
    connect(size_, &QComboBox::currentIndexChanged, this, [this] {
        const bool classic = videoSize().kind == VideoSize::Kind::Classic;
        crop_->setEnabled(classic);
        for (QSpinBox* n : cropNumbers_) {
            n->setEnabled(classic);
        }
        updateOk();
    });
    // Reads one picture when the slider is let go instead of one for each second passed over. The
    // setValue in setVideo does not emit this signal, so a new video is not read twice.
    connect(when_, &QSlider::sliderReleased, this, [this] { showPreviewAt(when_->value()); });
    connect(whole, &QToolButton::clicked, this,
            [this] { crop_->setCrop(defaultCrop(preview_.facts.width, preview_.facts.height)); });

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("NewRouteProblem"));
    problem_->setWordWrap(true);
    column->addWidget(problem_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(tr("Make the route"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons_);
    updateOk();
    resize(640, 620);
}

// Reads the first picture and the facts, then fills in what follows from them. On failure the
// reason is shown, the picture is cleared and OK goes off, but the name, the folder and the crop
// stay as they were.
bool NewRouteDialog::setVideo(const QString& path) {
    if (video_->text() != path) {
        video_->setText(path);
    }
    preview_ = readVideoPreview(QFileInfo(path).absoluteFilePath().toStdString(), 0);
    if (!preview_.ok) {
        facts_->setText(QString::fromStdString(preview_.message));
        crop_->setPicture(Image{});
        updateOk();
        return false;
    }
    const VideoFacts& f = preview_.facts;
    // Whole seconds, cut and not rounded: 3725.9 gives 3725, shown as 1:02:05.
    const int seconds = static_cast<int>(f.duration);
    facts_->setText(tr("%1 x %2, %3 frames a second, %4:%5:%6, %7")
                        .arg(f.width)
                        .arg(f.height)
                        .arg(f.frameRate, 0, 'g', 4)
                        .arg(seconds / 3600)
                        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                        .arg(QString::fromStdString(f.codec)));
    // The last slider position lies a second before the cut end, 3724 for 3725 seconds. A video
    // shorter than a second leaves just position 0.
    when_->setRange(0, std::max(seconds - 1, 0));
    when_->setValue(0);
    crop_->setPicture(preview_.image);
    // A new video starts from the default crop, so a crop to be kept has to be set after this
    // call, as restore does.
    crop_->setCrop(defaultCrop(f.width, f.height));
    const QFileInfo info(path);
    // The name is proposed once and then kept, even when another video is chosen; the folder goes
    // on following the video until the user picks one. For line.v2.mp4 both use line.v2, as
    // completeBaseName drops just the last suffix.
    if (name_->text().isEmpty()) {
        name_->setText(info.completeBaseName());
    }
    if (!folderTyped_) {
        folder_->setText(
            QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
                .filePath(QStringLiteral("Evoruvozu routes/") + info.completeBaseName()));
    }
    updateOk();
    return true;
}

// Changes the picture shown and nothing else: preview_ keeps the facts from setVideo, and a moment
// that cannot be read leaves the former picture standing.
void NewRouteDialog::showPreviewAt(int second) {
    const VideoPreview at = readVideoPreview(video().toStdString(), second);
    if (at.ok) {
        crop_->setPicture(at.image);
    }
}

void NewRouteDialog::updateOk() {
    QString problem;
    // The first thing lacking in this order is the one named. When nothing is lacking the label
    // tells what will happen to the video, and OK is on. An empty route name does not hold OK
    // back.
    if (!preview_.ok) {
        problem = video_->text().isEmpty() ? tr("Choose the cab video.")
                                           : QString::fromStdString(preview_.message);
    } else if (folder_->text().isEmpty()) {
        problem = tr("Choose the scenario folder to make.");
    } else if (prefix_->text().isEmpty()) {
        problem = tr("Give the train prefix.");
    } else if (videoFitsAsItIs()) {
        problem = QStringLiteral("The video is already a 480 x 240 route video: it goes into the "
                                 "folder as it is.");
    } else {
        problem = QStringLiteral("The video will be converted to 480 x 240 from the rectangle "
                                 "shown.");
    }
    problem_->setText(problem);
    buttons_->button(QDialogButtonBox::Ok)
        ->setEnabled(preview_.ok && !folder_->text().isEmpty() && !prefix_->text().isEmpty());
}

void NewRouteDialog::showCropNumbers(const CropRect& crop) {
    const int values[] = {crop.x, crop.y, crop.width, crop.height};
    for (int i = 0; i < 4; ++i) {
        // Unblocked, the first setValue would run cropTyped with the new left edge and the three
        // old numbers, and set a mixed crop before the rest were written.
        const QSignalBlocker quiet(cropNumbers_[static_cast<std::size_t>(i)]);
        cropNumbers_[static_cast<std::size_t>(i)]->setValue(values[i]);
    }
}

// A number typed: the width and the height keep the 2:1 of the route video.
void NewRouteDialog::cropTyped(int which) {
    CropRect c;
    c.x = cropNumbers_[0]->value();
    c.y = cropNumbers_[1]->value();
    c.width = cropNumbers_[2]->value();
    c.height = cropNumbers_[3]->value();
    // The number just typed leads: a height of 301 gives a width of 602. A typed width of 1001
    // gives a height of 500, and setCrop then makes the width 1000. A new left or top edge leaves
    // the size alone.
    if (which == 2) {
        c.height = c.width / 2;
    } else if (which == 3) {
        c.width = c.height * 2;
    }
    setCrop(c);
}

void NewRouteDialog::setCrop(CropRect c) {
    const int pw = preview_.ok ? preview_.facts.width : 0;
    const int ph = preview_.ok ? preview_.facts.height : 0;
    // Without a video that could be read there is nothing to clamp to, so the crop stays as it is.
    if (pw <= 0 || ph <= 0) {
        return;
    }
    // The size is settled before the position, whose range depends on it. In a 1280 x 480 picture
    // a width of 1280 would need a height of 640, so it becomes 960 x 480, and x may then run from
    // 0 to 320.
    c.width = std::clamp(c.width - c.width % 2, 2, pw - pw % 2);
    c.height = c.width / 2;
    if (c.height > ph) {
        c.height = ph;
        c.width = 2 * ph;
    }
    c.x = std::clamp(c.x, 0, pw - c.width);
    c.y = std::clamp(c.y, 0, ph - c.height);
    crop_->setCrop(c);
}

NewRouteChoices NewRouteDialog::choices() const {
    // The braces fill NewRouteChoices by position, so this order has to match that of its fields.
    return {video_->text(), folder_->text(), folderTyped_, name_->text(), prefix_->text(), crop()};
}

// The order matters because setVideo fills in proposals. The name and a typed folder go in first,
// so that setVideo leaves them alone; the crop follows it, since setVideo resets the crop, and is
// skipped when the video can no longer be read.
void NewRouteDialog::restore(const NewRouteChoices& c) {
    name_->setText(c.name);
    prefix_->setText(c.prefix);
    if (c.folderTyped) {
        folder_->setText(c.folder);
        folderTyped_ = true;
    }
    if (!c.video.isEmpty() && setVideo(c.video) && c.crop.width > 0) {
        setCrop(c.crop);
    }
    if (!c.folderTyped) {
        // A folder that was merely proposed comes back without being marked as typed, so it still
        // follows the next video chosen. If none was kept, setVideo's proposal stands.
        folder_->setText(c.folder.isEmpty() ? folder_->text() : c.folder);
    }
    updateOk();
}

QString NewRouteDialog::video() const {
    // A relative path is resolved against the working directory; choices() keeps the text as it
    // was typed.
    return video_->text().isEmpty() ? QString() : QFileInfo(video_->text()).absoluteFilePath();
}
QString NewRouteDialog::folder() const {
    return folder_->text();
}
QString NewRouteDialog::lineName() const {
    return name_->text();
}
QString NewRouteDialog::prefix() const {
    return prefix_->text();
}
CropRect NewRouteDialog::crop() const {
    return crop_->crop();
}

VideoSize NewRouteDialog::videoSize() const {
    VideoSize size;
    // Parses the item's data and not its label, so a translated label does not change the result.
    parseVideoSize(size_->currentData().toString().toStdString(), size);
    return size;
}

// Size, codec and file suffix must all match, with the classic size selected: a 480 x 240 video in
// another codec is converted, while RUN.AVI passes, as case is ignored. The crop plays no part.
bool NewRouteDialog::videoFitsAsItIs() const {
    const VideoFacts& f = preview_.facts;
    return preview_.ok && videoSize().kind == VideoSize::Kind::Classic &&
           f.width == RouteVideoWidth && f.height == RouteVideoHeight &&
           (f.codec == "mpeg4" || f.codec == "mjpeg") &&
           video().endsWith(QStringLiteral(".avi"), Qt::CaseInsensitive);
}

} // namespace evo
