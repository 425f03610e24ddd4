#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "gui/driving/WideView.h"

namespace evo {

struct ProgramState;
struct VideoPlanes;

// What OpenGL offers this program: whether a context can be made at all, and its renderer's
// name (Mesa's llvmpipe, a graphics card's driver).
struct GlRenderer {
    bool works = false;
    QString renderer;
};

// Makes an OpenGL context on an offscreen surface and asks for its renderer; no window is
// touched. Window thread, once a QGuiApplication exists.
GlRenderer probeOpenGl();

// A renderer that draws on the processor (llvmpipe, softpipe, swrast and their like):
// converting on it would cost more than swscale.
bool isSoftwareRenderer(const QString& renderer);

// Where the wide view converts and scales the video: chosen from the renderer ("auto"), or
// forced ("gpu", "cpu"). Anything else counts as "auto".
bool useGraphicsCard(const std::string& choice, const GlRenderer& gl);

// The wide view drawn with OpenGL: the decoder's planes of the presented frame are uploaded
// once as textures (when a frame comes that was not uploaded yet; a texture is made again only
// when the picture's size changes), converted to RGB by their colour matrix and range and
// scaled to the video's place with a bicubic filter whose reach grows with the reduction (one
// pass across, one down), then the instruments are painted over them with QPainter as on the
// processor. A presented picture that is no planes (a format the decoder cannot hand as such)
// is painted as converted. Takes no mouse events: the canvas under it gets them.
class WideGlSurface : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    WideGlSurface(QWidget* parent, ProgramState& ps);
    ~WideGlSurface() override;

    // The layout in this widget's coordinates, and the size it was made for (the widget and
    // the rows hidden above it).
    std::function<WideLayout()> layout;
    std::function<QSize()> viewSize;
    double opacity = 0.85;
    // Called (from the event loop) when OpenGL could not be started here.
    std::function<void()> failed;

    bool broken() const { return broken_; }
    // Frames uploaded since the surface was made.
    int uploads() const { return uploads_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    struct Gl;
    void fail(const char* why);
    bool upload(const VideoPlanes& planes);
    void drawPlanes(const VideoPlanes& planes, const QRect& target);

    ProgramState& ps_;
    WidePainter painter_;
    std::unique_ptr<Gl> gl_;
    std::shared_ptr<const VideoPlanes> uploaded_; // the planes in the textures
    bool broken_ = false;
    int uploads_ = 0;
};

} // namespace evo
