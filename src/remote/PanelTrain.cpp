/*
 * Gathers the loaded train's settings, captions and lamp pictures into one compact JSON text.
 * Captions pass through the host's text conversion, the lever's positions are worked out from the
 * train file's counts, and the lamp pictures are encoded in memory as PNG. The program state is
 * only read and no lock is taken here, so the caller holds the state's lock for the whole call.
 */
#include "remote/PanelTrain.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <string>
#include <string_view>

#include "common/ProgramState.h"
#include "platform/Host.h"

namespace evo {

namespace {

// A train file may give absurd counts; the panel lists this many positions of each at most.
constexpr int MaxListedNotches = 64;

// The order must match Form1Model's Lamps, since panelTrainJson pairs name and picture by index.
constexpr const char* LampNames[LampCount] = {
    "Lamp_Door", "Lamp_Power", "Lamp_EB", "Lamp_Gen", "Lamp_Air", "Lamp_Ele",
    "Lamp_Ats",  "Lamp_G",     "Lamp_YG", "Lamp_Y",   "Lamp_YY",  "Lamp_R",
};

// Without a host the bytes are taken as UTF-8 unconverted.
QString display(const ProgramState& ps, std::string_view sjis) {
    return QString::fromStdString(ps.host ? ps.host->toDisplay(sjis) : std::string(sjis));
}

QJsonObject position(int power, int brake, bool hold, const QString& caption, const char* kind) {
    return QJsonObject{{"power", power},
                       {"brake", brake},
                       {"hold", hold},
                       {"caption", caption},
                       {"kind", QString::fromLatin1(kind)}};
}

// The lever from full power to the emergency notch, each position captioned as the notch
// indicator's labels caption it.
QJsonArray notches(const ProgramState& ps) {
    // With Power 5, Hold 1, Brake 9 and BrakeType 0 the list has 16 entries: P5 to P1, N, the hold
    // position, the Hold and Apply captions, B3 to B8, and EB.
    const TrainFile& tf = ps.trainFile;
    const ScreenStrings& s = ps.strings;
    QJsonArray list;
    for (int p = std::min(tf.Power, MaxListedNotches); p >= 1; --p) {
        list.append(position(p, 0, false, QStringLiteral("P%1").arg(p), "power"));
    }
    list.append(position(0, 0, false, QStringLiteral("N"), "neutral"));
    if (tf.Hold == 1) {
        // Power and brake are 0 here as in neutral; the hold flag and the kind tell the two apart.
        list.append(position(0, 0, true, display(ps, s.Hold2Text), "hold"));
    }
    const int brake = std::clamp(tf.Brake, 0, MaxListedNotches);
    for (int b = 1; b <= brake; ++b) {
        QString caption;
        // Tested first, so the last brake position is the emergency one even when BrakeType 0
        // would caption it otherwise: with Brake 1 the single entry reads EB.
        if (b == brake) {
            caption = display(ps, s.EBText);
        } else if (tf.BrakeType == 0 && b == 1) {
            caption = display(ps, s.HoldText);
        } else if (tf.BrakeType == 0 && b == 2) {
            caption = display(ps, s.ApplyText);
        } else {
            caption = QStringLiteral("B%1").arg(b);
        }
        // Brake positions are sent as negative numbers, B3 as -3.
        list.append(position(0, -b, false, caption, b == brake ? "emergency" : "brake"));
    }
    return list;
}

// A picture as the cab shows it: a transparent one without the colour of its bottom-left
// pixel.
QString pngAddress(const Picture& picture) {
    const Image& image = picture.image;
    // The pixel count must match the size exactly, as the loops below index by width and height
    // unchecked. An empty result makes the caller leave the lamp out.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        return {};
    }
    QImage q(image.width, image.height, QImage::Format_ARGB32);
    // Rows are stored top first, so the bottom-left pixel starts the last row: index 180 in a
    // picture 20 wide and 10 high.
    const std::uint32_t key =
        image.pixels[static_cast<std::size_t>(image.height - 1) * image.width];
    for (int y = 0; y < image.height; ++y) {
        // Each row's start is asked of QImage, which lays out its own lines.
        auto* row = reinterpret_cast<std::uint32_t*>(q.scanLine(y));
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t px = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            // The whole 32-bit value has to equal the key, its top byte included; 0 is fully
            // transparent in ARGB32, and other pixels are copied unchanged.
            row[x] = picture.transparent && px == key ? 0u : px;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!q.save(&buffer, "PNG")) {
        return {};
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

QByteArray panelTrainJson(const ProgramState& ps) {
    const TrainFile& tf = ps.trainFile;
    const ScreenStrings& s = ps.strings;
    QJsonObject texts{{"Forward", display(ps, s.ForwardText)},
                      {"Neutral", display(ps, s.NeutralText)},
                      {"Reverse", display(ps, s.ReverseText)},
                      {"Neut", display(ps, s.NeutText)},
                      {"Neut2", display(ps, s.Neut2Text)},
                      {"Apply", display(ps, s.ApplyText)},
                      {"Hold", display(ps, s.HoldText)},
                      {"Hold2", display(ps, s.Hold2Text)},
                      {"EB", display(ps, s.EBText)}};
    QJsonObject lamps;
    // Before the cab is built there are no pictures to read, and "Lamps" is sent as an empty
    // object.
    if (const Form1Model* f = ps.form1.get(); f && f->cabBuilt) {
        for (int i = 0; i < LampCount; ++i) {
            const QString address = pngAddress(f->Lamps[static_cast<std::size_t>(i)]);
            if (!address.isEmpty()) {
                lamps.insert(QLatin1String(LampNames[i]), address);
            }
        }
    }
    // Brake and Power go out as the file gives them, while "Notches" is capped: a Power of 100 is
    // sent as 100 with a list starting at P64.
    const QJsonObject train{{"TrainPrefix", QString::fromStdString(ps.train.TrainPrefix)},
                            {"Handle", tf.Handle},
                            {"BrakeType", tf.BrakeType},
                            {"Brake", tf.Brake},
                            {"Power", tf.Power},
                            {"Hold", tf.Hold},
                            {"EB", tf.EB},
                            {"Notches", notches(ps)},
                            {"Texts", texts},
                            {"Lamps", lamps}};
    return QJsonDocument(train).toJson(QJsonDocument::Compact);
}

} // namespace evo
