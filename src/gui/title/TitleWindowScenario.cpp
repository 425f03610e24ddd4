// The title window's scenario folder: the scenario button with its menu (a folder dialog, the
// recent folders, the trains of the folder) and the list of the trains other than the two of
// the train buttons.
#include <QAction>
#include <QBitmap>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "common/ProgramState.h"
#include "gui/ButtonArt.h"
#include "gui/DesktopSettings.h"
#include "gui/LanguageMenu.h"
#include "gui/PictureButton.h"
#include "gui/QtHost.h"
#include "gui/driving/OtherWindows.h"
#include "gui/title/TitleWindow.h"
#include "media/JpegFile.h"
#include "platform/FilePaths.h"
#include "shell/ScenarioFolder.h"

namespace evo {

namespace {

// The height of a train of the list: a button like the two train buttons, as wide as the list.
constexpr int OtherTrainHeight = 30;

// Draws each train of the list as a train button with its name.
class TrainButtonDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The button picture is made anew at the row's own size on each paint, with the item's display
    // text as its name. The option's state is not read, so a selected or hovered train looks like
    // the others.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        const QImage art =
            titleButtonPicture(TitleButton::Train2, r.width(), r.height(), index.data().toString());
        // Transparent as the train buttons are: the bottom-left pixel's colour does not show.
        QPixmap face = QPixmap::fromImage(art);
        face.setMask(QBitmap::fromImage(
            art.createMaskFromColor(art.pixel(0, art.height() - 1), Qt::MaskInColor)));
        painter->drawPixmap(r.topLeft(), face);
    }
    // The row takes the width the view offers and a fixed height. refreshTrains computes the
    // list's height from the same constant, so the two must change together.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), OtherTrainHeight};
    }
};

} // namespace

namespace {

// The same path as TitleFile in TitleWindow.cpp: that one is loaded when the movie ends, this one
// when the folder changes later. They must stay equal.
constexpr const char* TitlePicture = "image\\title\\title.jpg";

// These are the prefixes that Train1Click and Train2Click pass on and that refreshTrainButtons
// names. A train missing here would appear both as a button and in the list.
bool isStandard(const std::string& prefix) {
    return prefix == "789" || prefix == "701";
}

std::string noTrainText(const std::string& folder) {
    // A free function has no tr(), so the class's translation context is given by hand.
    return QCoreApplication::translate("evo::TitleWindow",
                                       "No train in %1\nA scenario folder holds PREFIX_train.txt "
                                       "files, each with its PREFIX_line.txt beside it.")
        .arg(QString::fromStdString(folder))
        .toStdString();
}

} // namespace

// The constructor calls this after making the two train buttons, which refreshTrains at the end
// relabels, and before making the movie panel, which therefore lies above these controls.
void TitleWindow::buildScenarioControls() {
    scenarioMenu_ = new QMenu(this);
    scenarioMenu_->setObjectName(QStringLiteral("ScenarioMenu"));
    // The menu is filled just before it shows, so it follows changes of the folder and of the
    // recent list without being told of them.
    connect(scenarioMenu_, &QMenu::aboutToShow, this, &TitleWindow::refreshScenarioMenu);

    scenario_ = new QToolButton(this);
    scenario_->setObjectName(QStringLiteral("Scenario"));
    scenario_->setText(tr("Scenario…"));
    scenario_->setToolTip(tr("Open another scenario folder (Ctrl+O)"));
    scenario_->setPopupMode(QToolButton::InstantPopup);
    scenario_->setMenu(scenarioMenu_);
    scenario_->setGeometry(8, 447, 96, 25);

    studio_ = new QToolButton(this);
    studio_->setObjectName(QStringLiteral("RouteStudio"));
    studio_->setText(tr("Route studio…"));
    studio_->setToolTip(tr("Make or edit a route from a cab video"));
    studio_->setGeometry(110, 447, 104, 25);
    connect(studio_, &QToolButton::clicked, this, &TitleWindow::studioRequested);

    otherTrains_ = new QListWidget(this);
    otherTrains_->setObjectName(QStringLiteral("OtherTrains"));
    otherTrains_->setGeometry(8, 300, 200, 140);
    otherTrains_->setToolTip(tr("The other trains of this scenario folder"));
    // A view does not own its delegate; the list as parent deletes it.
    otherTrains_->setItemDelegate(new TrainButtonDelegate(otherTrains_));
    otherTrains_->setFrameShape(QFrame::NoFrame);
    otherTrains_->setSpacing(2);
    otherTrains_->setUniformItemSizes(true);
    otherTrains_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The title picture shows between the buttons.
    otherTrains_->setAttribute(Qt::WA_TranslucentBackground);
    otherTrains_->viewport()->setAutoFillBackground(false);
    otherTrains_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    otherTrains_->hide();
    // The row's text is a display name, so the prefix that chooseTrain needs travels in the item's
    // UserRole data.
    connect(otherTrains_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        chooseTrain(item->data(Qt::UserRole).toString().toStdString());
    });

    auto* open = new QAction(tr("Open scenario folder…"), this);
    open->setObjectName(QStringLiteral("OpenScenario"));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &TitleWindow::chooseScenarioFolder);
    // Adding the action to the window itself makes Ctrl+O work while the menu is closed, and lets
    // refreshScenarioMenu find it among actions().
    addAction(open);
    // The same menu on the right mouse button anywhere in the window.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { scenarioMenu_->popup(mapToGlobal(at)); });
    refreshTrains();
}

void TitleWindow::refreshScenarioMenu() {
    // Clearing deletes only actions the menu owns. The open action belongs to the window, so it
    // survives and is put back by its object name.
    scenarioMenu_->clear();
    for (QAction* a : actions()) {
        if (a->objectName() == QLatin1String("OpenScenario")) {
            scenarioMenu_->addAction(a);
        }
    }
    QMenu* recent = scenarioMenu_->addMenu(tr("Recent folders"));
    recent->setObjectName(QStringLiteral("RecentFolders"));
    const std::vector<std::string> folders =
        settings_ ? settings_->values().recentFolders : std::vector<std::string>{};
    for (const std::string& folder : folders) {
        QAction* a = recent->addAction(QString::fromStdString(folder));
        // The folder is captured by value: the local list is gone by the time the entry is chosen,
        // and openScenario may change the stored one.
        connect(a, &QAction::triggered, this, [this, folder] { openScenario(folder); });
    }
    recent->setEnabled(!folders.empty());
    addLanguageMenu(scenarioMenu_, this);
    scenarioMenu_->addSeparator();
    std::string folder;
    {
        // The lock covers only the copy of the path; the search for trains runs without it.
        std::lock_guard<std::mutex> guard(ps_.lock);
        folder = ps_.dataDir;
    }
    const std::vector<std::string> trains = findTrains(folder);
    QAction* heading = scenarioMenu_->addAction(
        trains.empty()
            ? tr("No train in this folder")
            : tr("Trains of %1").arg(QFileInfo(QString::fromStdString(folder)).fileName()));
    heading->setEnabled(false);
    for (const std::string& prefix : trains) {
        QAction* a = scenarioMenu_->addAction(QString::fromStdString(prefix));
        a->setObjectName(QString::fromStdString("Train_" + prefix));
        // All trains of the folder are offered here, those with their own buttons included, and
        // start the same way as from a button.
        connect(a, &QAction::triggered, this, [this, prefix] { chooseTrain(prefix); });
    }
}

// The two train buttons carry their trains' names as the route files give them.
void TitleWindow::refreshTrainButtons(const std::string& folder) {
    // Each picture is drawn at the resting width, 640 - 330 = 310, and at the button's present
    // height.
    for (auto [button, which, prefix] : {std::tuple{train1_, TitleButton::Train1, "789"},
                                         std::tuple{train2_, TitleButton::Train2, "701"}}) {
        const std::string name = trainLineName(folder, prefix);
        const QString text =
            name.empty() ? QString() : QString::fromStdString(host_.toDisplay(name));
        button->setPicture(titleButtonPicture(which, TrainPictureWidth, button->height(), text));
        // Without a line name the picture gets an empty text, while the accessible name and the
        // tooltip fall back to the prefix, such as "Train 789".
        button->setAccessibleName(text.isEmpty() ? tr("Train %1").arg(QLatin1String(prefix))
                                                 : text);
        button->setToolTip(button->accessibleName());
    }
}

// The list shows the trains that have no button of their own.
void TitleWindow::refreshTrains() {
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        folder = ps_.dataDir;
    }
    refreshTrainButtons(folder);
    otherTrains_->clear();
    for (const std::string& prefix : findTrains(folder)) {
        if (!isStandard(prefix)) {
            // Named by its route file's [LineName], as the train buttons are.
            const std::string name = trainLineName(folder, prefix);
            auto* item = new QListWidgetItem(
                name.empty() ? tr("Train %1").arg(QString::fromStdString(prefix))
                             : QString::fromStdString(host_.toDisplay(name)));
            item->setToolTip(item->text());
            item->setData(Qt::UserRole, QString::fromStdString(prefix));
            otherTrains_->addItem(item);
        }
    }
    // As high as its rows (up to six, then it scrolls), standing on the scenario button.
    const int rows = std::min(otherTrains_->count(), 6);
    if (rows > 0) {
        // Spacing lies on both sides of a row, so a row takes 30 + 2 * 2 = 34 pixels. With no
        // frame, two trains give 68 and a top at 441 - 68 = 373; six or more give 204 and a top at
        // 237.
        const int height = rows * (OtherTrainHeight + 2 * otherTrains_->spacing()) +
                           2 * otherTrains_->frameWidth();
        otherTrains_->setGeometry(8, 441 - height, 200, height);
    }
    otherTrains_->setVisible(rows > 0);
}

void TitleWindow::chooseScenarioFolder() {
    std::string current;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        current = ps_.dataDir;
    }
    // The lock is released before this modal dialog, so it is not held while the user browses. A
    // cancelled dialog returns an empty string and changes nothing.
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Open scenario folder"),
                                                             QString::fromStdString(current));
    if (!folder.isEmpty()) {
        openScenario(folder.toStdString());
    }
}

std::string TitleWindow::scenarioFolder() const {
    std::lock_guard<std::mutex> guard(ps_.lock);
    return ps_.dataDir;
}

// Both checks come before any change, so a refused folder leaves the open scenario as it was.
bool TitleWindow::openScenario(const std::string& wanted) {
    const std::string folder = firstScenarioFolder({wanted});
    if (folder.empty()) {
        host_.errorBox(tr("%1: no such folder").arg(QString::fromStdString(wanted)).toStdString());
        if (settings_) {
            // The entry is removed under the text it was asked for by, since there is no resolved
            // folder; a path not in the list changes nothing.
            std::erase(settings_->values().recentFolders, wanted);
            settings_->save();
        }
        return false;
    }
    if (findTrains(folder).empty()) {
        host_.messageBox(noTrainText(folder));
        return false;
    }
    {
        // The lock must end before refreshTrains below, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(ps_.lock);
        ps_.dataDir = folder;
    }
    if (settings_) {
        settings_->folderUsed(folder);
    }
    // The title of the new folder, once the movie is over; none shows black.
    if (panel1_->isHidden()) {
        // While the movie still plays nothing is loaded here, because Panel1Click reads the
        // picture from ps_.dataDir, by then the new folder.
        Image title;
        std::string reason;
        if (!loadJpegFile(resolveDataPath(folder, TitlePicture), title, reason)) {
            title = Image{};
        }
        image1_->setPicture(title);
    }
    // Null until setSideWindows has been called.
    if (form4_) {
        form4_->loadHelp();
    }
    refreshTrains();
    return true;
}

// Stores only a place the title itself had: during the movie the window stands 160, 120 further
// in, and showEvent would add that offset again. chooseTrain must call this before hide(), as a
// hidden window stores nothing.
void TitleWindow::rememberPlace() {
    if (settings_ && isVisible() && panel1_->isHidden() && width() == 640) {
        settings_->setWindowPosition("Form5", pos());
    }
}

} // namespace evo
