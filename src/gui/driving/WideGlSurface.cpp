/*
 * Draws the wide view on OpenGL: a frame's Y'CbCr planes go into textures, are scaled and
 * converted to RGB by shaders, and QPainter then paints the instruments on top. The functions
 * before the surface class find out what OpenGL offers and decide from the renderer's name and the
 * user's choice whether to use it. Within the surface, initializeGL must have stored gl_ before
 * paintGL draws; paintGL then calls upload for a frame not yet in the textures and drawPlanes for
 * the passes. Frame handles and instrument state come from ProgramState under its lock. The first
 * failure sets broken_, which stops all further drawing and tells the owner from the event loop.
 */
#include "gui/driving/WideGlSurface.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "common/ProgramState.h"
#include "platform/VideoPlanes.h"

#ifndef GL_UNPACK_ROW_LENGTH
// Headers for OpenGL ES 2 may lack this constant. Defining it only lets the code compile;
// initializeGL decides at run time whether the context accepts it.
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace evo {

namespace {

// The filter reaches two source texels either side at 1:1 and further in proportion when
// reducing; reductions beyond this many times keep this reach (a window a sixth of its video).
constexpr int MaxReduction = 6;
// The kernel covers two reaches either side, so four per reach: 4 * 6 = 24. It bounds the shader's
// loop, and filterFor never asks for more because it clamps the reach to MaxReduction.
constexpr int MaxTaps = 4 * MaxReduction;

// The corners run from -1 to 1 and become 0 to outSize, so the fragment shader works in output
// pixels. A frame's first row is its top one while OpenGL counts rows from the bottom, so flip is
// set for the pass into the widget; the passes between textures keep the row order.
const char* const VertexShader = R"(
attribute vec2 position;
uniform vec2 outSize;
uniform float flip;
varying vec2 outPos;
void main() {
    vec2 unit = position * 0.5 + 0.5;
    if (flip > 0.5) {
        unit.y = 1.0 - unit.y;
    }
    outPos = unit * outSize;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// One axis of a separable bicubic resampling (B = 0, C = 0.6, the kernel of swscale's bicubic
// filter), widened by the reduction. Mode 0 and 1 scale across into a picture of the output's
// width (luma alone, or both chroma planes); mode 2 scales down into the output and converts to
// RGB.
const char* const FragmentShader = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D texA;
uniform sampler2D texB;
uniform vec2 sizeA;
uniform vec2 sizeB;
uniform vec3 filterA; // source texels per output pixel, reach, taps
uniform vec3 filterB;
uniform vec2 axis;
uniform int mode;
uniform float hasChroma;
uniform vec3 offset; // of the coded values, in 1/255
uniform vec3 range;  // of the coded values, in 1/255
uniform mat3 toRgb;
varying vec2 outPos;

float cubic(float x) {
    const float C = 0.6;
    x = abs(x);
    if (x < 1.0) {
        return ((12.0 - 6.0 * C) * x * x * x + (-18.0 + 6.0 * C) * x * x + 6.0) / 6.0;
    }
    if (x < 2.0) {
        return (-6.0 * C * x * x * x + 30.0 * C * x * x - 48.0 * C * x + 24.0 * C) / 6.0;
    }
    return 0.0;
}

vec4 resample(sampler2D tex, vec2 size, vec3 f) {
    vec2 across = vec2(1.0) - axis;
    float along = dot(outPos, axis) * f.x - 0.5;
    float other = dot(outPos, across);
    float extent = dot(size, axis);
    float first = floor(along - 2.0 * f.y) + 1.0;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = 0; i < MAX_TAPS; ++i) {
        if (float(i) >= f.z) {
            break;
        }
        float t = first + float(i);
        float w = cubic((t - along) / f.y);
        float centre = clamp(t, 0.0, extent - 1.0) + 0.5;
        vec2 at = axis * centre + across * other;
        sum += w * texture2D(tex, at / size);
        weights += w;
    }
    return sum / weights;
}

void main() {
    if (mode == 0) {
        gl_FragColor = vec4(resample(texA, sizeA, filterA).r, 0.0, 0.0, 1.0);
    } else if (mode == 1) {
        gl_FragColor = vec4(resample(texA, sizeA, filterA).r, resample(texB, sizeA, filterA).r,
                            0.0, 1.0);
    } else {
        float y = resample(texA, sizeA, filterA).r;
        vec2 c = hasChroma > 0.5 ? resample(texB, sizeB, filterB).rg : vec2(128.0 / 255.0);
        vec3 coded = (vec3(y, c) * 255.0 - offset) / range;
        gl_FragColor = vec4(clamp(toRgb * coded, 0.0, 1.0), 1.0);
    }
}
)";

// Y'CbCr to R'G'B' for a matrix's luma weights of red and blue.
QMatrix3x3 rgbMatrix(VideoPlanes::Matrix matrix) {
    // These are the BT.601 weights; every matrix value other than the two tested below gets them.
    double kr = 0.299, kb = 0.114;
    if (matrix == VideoPlanes::Matrix::Bt709) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (matrix == VideoPlanes::Matrix::Bt2020) {
        kr = 0.2627;
        kb = 0.0593;
    }
    // The three weights add up to 1, so green is what remains: 1 - 0.299 - 0.114 = 0.587. The rows
    // then give red 1.402 times Cr, blue 1.772 times Cb, and green about -0.344 times Cb and
    // -0.714 times Cr.
    const double kg = 1 - kr - kb;
    const float rows[9] = {1.0f,
                           0.0f,
                           static_cast<float>(2 * (1 - kr)),
                           1.0f,
                           static_cast<float>(-2 * (1 - kb) * kb / kg),
                           static_cast<float>(-2 * (1 - kr) * kr / kg),
                           1.0f,
                           static_cast<float>(2 * (1 - kb)),
                           0.0f};
    // The constructor reads the nine values row by row: one row for each of R, G and B, one column
    // for each of Y, Cb and Cr.
    return QMatrix3x3(rows);
}

// A filter along one axis from `from` texels to `to` pixels: the ratio, the reach and the
// number of taps.
QVector3D filterFor(int from, int to) {
    // For 1920 texels to 960 pixels the ratio is 2, the reach 2 and the taps 8. Enlarging 960 to
    // 1920 gives a ratio of 0.5, but the reach stays 1 with 4 taps, as the kernel must not get
    // narrower than the texel spacing. At a ratio of 10 the reach stops at 6, with 24 taps.
    const double ratio = static_cast<double>(from) / std::max(to, 1);
    const double reach = std::clamp(ratio, 1.0, static_cast<double>(MaxReduction));
    return QVector3D(static_cast<float>(ratio), static_cast<float>(reach),
                     static_cast<float>(std::ceil(4 * reach)));
}

} // namespace

GlRenderer probeOpenGl() {
    // Both fields keep their defaults on each early return, so a failed probe reads as "does not
    // work" with an empty name.
    GlRenderer found;
    // Windows on Qt's offscreen and minimal platforms are never seen: no OpenGL for them (the
    // offscreen platform would make a context on the display named in $DISPLAY).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return found;
    }
    // The context comes first because the surface takes over the format the context really got;
    // makeCurrent needs the two to be compatible.
    QOpenGLContext context;
    if (!context.create()) {
        return found;
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        return found;
    }
    // The string can be read only while the context is current. A null answer leaves the name
    // empty but still counts as working, and an empty name is not taken for a software renderer.
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    found.renderer =
        name != nullptr ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    found.works = true;
    context.doneCurrent();
    return found;
}

bool isSoftwareRenderer(const QString& renderer) {
    static const char* const software[] = {"llvmpipe", "softpipe", "swrast", "software",
                                           "swiftshader"};
    // The name is searched for as a part, ignoring case, because drivers add details around it:
    // "llvmpipe (LLVM, 256 bits)" matches.
    for (const char* name : software) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool useGraphicsCard(const std::string& choice, const GlRenderer& gl) {
    // The order matters: "cpu" and a failed probe win over everything, so "gpu" cannot force an
    // OpenGL that does not work. Past this point "gpu" accepts even a software renderer.
    if (choice == "cpu" || !gl.works) {
        return false;
    }
    return choice == "gpu" || !isSoftwareRenderer(gl.renderer);
}

// Everything here belongs to the widget's context and must be released while that is current. The
// program, buffer and framebuffers free themselves; the plane textures are bare names that the
// destructor deletes by hand.
struct WideGlSurface::Gl {
    QOpenGLShaderProgram program;
    QOpenGLBuffer quad{QOpenGLBuffer::VertexBuffer};
    std::array<GLuint, 3> planes{}; // Y, Cb, Cr
    // The size each texture's storage was last made for. A default QSize is invalid and equals no
    // real plane, so the first upload makes the storage.
    std::array<QSize, 3> sizes;
    std::unique_ptr<QOpenGLFramebufferObject> across; // luma scaled across
    std::unique_ptr<QOpenGLFramebufferObject> acrossChroma;
    bool rowLength = false; // GL_UNPACK_ROW_LENGTH is there
};

WideGlSurface::WideGlSurface(QWidget* parent, ProgramState& ps) : QOpenGLWidget(parent), ps_(ps) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The needles' and lamps' edges smoothed as on the processor.
    QSurfaceFormat f = format();
    f.setSamples(4);
    setFormat(f);
}

WideGlSurface::~WideGlSurface() {
    // Without a context there is nothing to delete from. gl_ is reset between makeCurrent and
    // doneCurrent because its members' destructors make OpenGL calls; left to the implicit member
    // destruction, they would run with no current context.
    if (gl_ && context() != nullptr) {
        makeCurrent();
        glDeleteTextures(3, gl_->planes.data());
        gl_.reset();
        doneCurrent();
    }
}

void WideGlSurface::fail(const char* why) {
    // Only the first failure is printed and reported, however many paints follow.
    if (broken_) {
        return;
    }
    broken_ = true;
    std::fprintf(stderr, "wide view: OpenGL %s; the video is converted on the processor\n", why);
    // Failures arise inside initializeGL or paintGL, so the callback waits until those have
    // returned and may then replace or delete the surface. With `this` as the timer's context the
    // call is dropped if the surface goes first.
    QTimer::singleShot(0, this, [this] {
        if (failed) {
            failed();
        }
    });
}

void WideGlSurface::initializeGL() {
    if (context() == nullptr || !context()->isValid()) {
        fail("has no context");
        return;
    }
    initializeOpenGLFunctions();
    // Built in a local and moved to gl_ only at the end, so a non-null gl_ means that the shaders,
    // buffer and textures are all there. An early return frees the partial set while the context
    // is still current.
    auto gl = std::make_unique<Gl>();
    // The limit is put in front of the source as a #define because loop bounds in the older shader
    // language must be constant expressions.
    const QByteArray fragment =
        QByteArray("#define MAX_TAPS ") + QByteArray::number(MaxTaps) + "\n" + FragmentShader;
    if (!gl->program.addShaderFromSourceCode(QOpenGLShader::Vertex, VertexShader) ||
        !gl->program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) ||
        !gl->program.link()) {
        std::fprintf(stderr, "%s\n", qPrintable(gl->program.log()));
        fail("cannot build its shaders");
        return;
    }
    // Ordered for a triangle strip: bottom left, bottom right, top left, top right cover the whole
    // viewport with two triangles.
    static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    if (!gl->quad.create()) {
        fail("cannot make a buffer");
        return;
    }
    gl->quad.bind();
    gl->quad.allocate(corners, sizeof(corners));
    gl->quad.release();
    // The bare names are made after the last early return, so none of them can leak. They have no
    // storage until upload gives them some.
    glGenTextures(3, gl->planes.data());
    // Desktop OpenGL and OpenGL ES from version 3 can skip the padding at the end of rows; on ES 2
    // upload copies row by row instead.
    gl->rowLength = !context()->isOpenGLES() || context()->format().majorVersion() >= 3;
    gl_ = std::move(gl);
}

// Makes a plane's texture when its size changed, then copies the plane's rows into it.
bool WideGlSurface::upload(const VideoPlanes& planes) {
    Gl& gl = *gl_;
    const int count = planes.hasChroma() ? 3 : 1;
    // Rows are single bytes of any width. With the default alignment of 4, OpenGL would expect a
    // row of 853 bytes to take 856.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const QSize size = i == 0 ? QSize(planes.width, planes.height)
                                  : QSize(planes.chromaWidth(), planes.chromaHeight());
        // A missing plane or a stride shorter than the row, negative ones included, refuses the
        // frame. Earlier planes may already be overwritten by then, so the caller must forget what
        // it had uploaded.
        if (planes.data[k] == nullptr || planes.stride[k] < size.width()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            return false;
        }
        glBindTexture(GL_TEXTURE_2D, gl.planes[k]);
        // Nearest filtering because the shader weighs the texels itself and samples at their
        // centres. It also has to be set at all: the default minifying filter expects mipmaps, and
        // without them the texture would not be usable.
        if (gl.sizes[k] != size) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, size.width(), size.height(), 0,
                         GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl.sizes[k] = size;
        }
        // The row length counts texels, here one byte each, so the stride fits as it is: with
        // width 1920 and stride 1984, 64 bytes are skipped per row. It goes back to 0 because
        // QPainter's uploads use the same context.
        if (gl.rowLength) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, planes.stride[k]);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), GL_LUMINANCE,
                            GL_UNSIGNED_BYTE, planes.data[k]);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        } else {
            for (int row = 0; row < size.height(); ++row) {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, size.width(), 1, GL_LUMINANCE,
                                GL_UNSIGNED_BYTE, planes.data[k] + row * planes.stride[k]);
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4); // as QPainter's glyph and image uploads expect it
    ++uploads_;
    return true;
}

// Scales across into pictures of the target's width (luma, and both chroma planes together),
// then down into the target, converting to RGB.
void WideGlSurface::drawPlanes(const VideoPlanes& planes, const QRect& target) {
    Gl& gl = *gl_;
    QOpenGLShaderProgram& p = gl.program;
    // The layout is in the widget's logical pixels and the framebuffer in device pixels: at a
    // ratio of 1.5 a 1280 x 720 target covers 1920 x 1080.
    const double ratio = devicePixelRatioF();
    const QRect device(static_cast<int>(std::lround(target.x() * ratio)),
                       static_cast<int>(std::lround(target.y() * ratio)),
                       static_cast<int>(std::lround(target.width() * ratio)),
                       static_cast<int>(std::lround(target.height() * ratio)));
    if (device.width() <= 0 || device.height() <= 0) {
        return;
    }
    const QSize luma(planes.width, planes.height);
    const QSize chroma =
        planes.hasChroma() ? QSize(planes.chromaWidth(), planes.chromaHeight()) : QSize(1, 1);
    // The framebuffers are kept between paints and made again only when the size changes, so a
    // steady window allocates nothing here.
    auto fbo = [&](std::unique_ptr<QOpenGLFramebufferObject>& f, QSize size) {
        if (!f || f->size() != size) {
            f = std::make_unique<QOpenGLFramebufferObject>(size);
            glBindTexture(GL_TEXTURE_2D, f->texture());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        return f.get();
    };
    // The first passes change only the width. For 1920 x 1080 video with half-size chroma shown at
    // 1280 x 720, luma becomes 1280 x 1080 and chroma 1280 x 540; the last pass brings both to 720
    // rows.
    QOpenGLFramebufferObject* across = fbo(gl.across, QSize(device.width(), luma.height()));
    QOpenGLFramebufferObject* acrossChroma =
        fbo(gl.acrossChroma, QSize(device.width(), chroma.height()));
    if (!across->isValid() || !acrossChroma->isValid()) {
        fail("cannot make its pictures");
        return;
    }

    // QPainter shares this context and may leave any of these on; a leftover scissor or stencil
    // test, for instance, would cut pieces out of the passes.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    p.bind();
    gl.quad.bind();
    const int position = p.attributeLocation("position");
    p.enableAttributeArray(position);
    p.setAttributeBuffer(position, GL_FLOAT, 0, 2);
    p.setUniformValue("texA", 0);
    p.setUniformValue("texB", 1);
    const auto bind = [this](int unit, GLuint texture) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture);
    };
    // Runs one pass over the quad. Modes 0 and 1 filter along x, comparing widths; mode 2 filters
    // along y, comparing heights. Luma and chroma get filters of their own because their source
    // sizes differ.
    const auto pass = [&](QOpenGLFramebufferObject* into, int mode, QSize out, QSize sizeA,
                          QSize sizeB, bool flip) {
        p.setUniformValue("mode", mode);
        p.setUniformValue("outSize", QVector2D(out.width(), out.height()));
        p.setUniformValue("flip", flip ? 1.0f : 0.0f);
        p.setUniformValue("sizeA", QVector2D(sizeA.width(), sizeA.height()));
        p.setUniformValue("sizeB", QVector2D(sizeB.width(), sizeB.height()));
        const bool down = mode == 2;
        p.setUniformValue("axis", down ? QVector2D(0, 1) : QVector2D(1, 0));
        p.setUniformValue("filterA", down ? filterFor(sizeA.height(), out.height())
                                          : filterFor(sizeA.width(), out.width()));
        p.setUniformValue("filterB", down ? filterFor(sizeB.height(), out.height())
                                          : filterFor(sizeB.width(), out.width()));
        if (into != nullptr) {
            into->bind();
            glViewport(0, 0, out.width(), out.height());
        } else {
            // QOpenGLWidget draws into a framebuffer of its own, so the widget's target is not
            // framebuffer 0.
            glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
            // The viewport counts from the bottom edge: in a widget 1000 device pixels high, a
            // video 600 high starting at 100 gets y = 1000 - 100 - 600 = 300.
            const int fullHeight = static_cast<int>(std::lround(height() * ratio));
            glViewport(device.x(), fullHeight - device.y() - device.height(), device.width(),
                       device.height());
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };
    bind(0, gl.planes[0]);
    bind(1, gl.planes[0]);
    pass(across, 0, across->size(), luma, luma, false);
    if (planes.hasChroma()) {
        bind(0, gl.planes[1]);
        bind(1, gl.planes[2]);
        pass(acrossChroma, 1, acrossChroma->size(), chroma, chroma, false);
    }
    // The results of the first passes now become the sources of the last.
    bind(0, across->texture());
    bind(1, acrossChroma->texture());
    p.setUniformValue("hasChroma", planes.hasChroma() ? 1.0f : 0.0f);
    // Brings the coded values to 0..1 for luma and about -0.5..0.5 for chroma. In limited range Y
    // = 235 gives (235 - 16) / 219 = 1 and Cr = 240 gives (240 - 128) / 224 = 0.5.
    if (planes.fullRange) {
        p.setUniformValue("offset", QVector3D(0, 128, 128));
        p.setUniformValue("range", QVector3D(255, 255, 255));
    } else {
        p.setUniformValue("offset", QVector3D(16, 128, 128));
        p.setUniformValue("range", QVector3D(219, 224, 224));
    }
    p.setUniformValue("toRgb", rgbMatrix(planes.matrix));
    pass(nullptr, 2, device.size(), across->size(), acrossChroma->size(), true);
    // Unit 1 is cleared before unit 0 so that unit 0 is left active for the painting that follows.
    bind(1, 0);
    bind(0, 0);
    p.disableAttributeArray(position);
    gl.quad.release();
    p.release();
}

void WideGlSurface::paintGL() {
    if (broken_ || !gl_ || !layout || !viewSize) {
        return;
    }
    const WideLayout view = layout();
    std::shared_ptr<const VideoPlanes> planes;
    std::shared_ptr<const Image> picture;
    {
        // Only the handles are copied under the lock. They keep the pixels alive, so the slow
        // upload and drawing run without holding up other users of the state.
        std::lock_guard<std::mutex> guard(ps_.lock);
        planes = ps_.presentation.FramePlanes;
        picture = ps_.presentation.FrameSurface;
    }
    QPainter painter(this);
    // Raw OpenGL calls must stay between beginNativePainting and endNativePainting, since QPainter
    // keeps its own idea of the context's state.
    painter.beginNativePainting();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (planes != nullptr) {
        // Comparing handles is enough to spot a new frame: uploaded_ keeps its frame alive, so
        // another cannot turn up at the same address. After a refused upload it is null, the video
        // stays black and the next paint tries again.
        if (planes != uploaded_) {
            uploaded_ = upload(*planes) ? planes : nullptr;
        }
        if (uploaded_ != nullptr) {
            drawPlanes(*uploaded_, view.video);
        }
    }
    painter.endNativePainting();
    if (planes == nullptr) {
        painter_.paintVideo(painter, picture.get(), view, viewSize());
    }
    // The instruments read the live state, so the lock is held while they are painted. The mutex
    // is not recursive, which is why the earlier guard had to end with its own block.
    std::lock_guard<std::mutex> guard(ps_.lock);
    painter_.paintInstruments(painter, ps_, view, opacity);
}

} // namespace evo
