/*
 * Uploads small images with textureFromImage and reads the texels back to check size, row order
 * and channel order. initTestCase makes one offscreen context current, and both tests use it until
 * cleanupTestCase releases it. Where no context can be had, the skip there keeps the tests from
 * running.
 */
#include "mugen/image_ops.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

#include <memory>

class TestGlTexture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploadsFlippedRgba();
    void nullImageUploadsNothing();

private:
    // Declared before the context so that default destruction, which runs in reverse, also ends
    // the context first.
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};

void TestGlTexture::initTestCase()
{
    context = std::make_unique<QOpenGLContext>();
    if (!context->create())
        QSKIP("no OpenGL context available");
    surface = std::make_unique<QOffscreenSurface>();
    // The surface takes the created context's format, since makeCurrent needs the two to be
    // compatible.
    surface->setFormat(context->format());
    surface->create();
    if (!surface->isValid() || !context->makeCurrent(surface.get()))
        QSKIP("cannot make an OpenGL context current");
}

void TestGlTexture::cleanupTestCase()
{
    if (context)
        context->doneCurrent();
    context.reset();
    surface.reset();
}

void TestGlTexture::uploadsFlippedRgba()
{
    QImage img(3, 5, QImage::Format_ARGB32);
    // Red tells the column, green and alpha tell the row, so a flip or a channel swap shows: (2,
    // 3) is 21, 62, 30, 252.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            img.setPixel(x, y, qRgba(10 * x + 1, 20 * y + 2, 30, 255 - y));

    QOpenGLFunctions* gl = context->functions();
    GLuint tex = 0;
    uint w = 0, h = 0;
    textureFromImage(img, tex, &w, &h);
    QVERIFY(tex != 0);
    // w and h report the texture's size; without NPOT support 3 x 5 is padded to 4 x 8.
    if (gl->hasOpenGLFeature(QOpenGLFunctions::NPOTTextures)) {
        QCOMPARE(w, 3u);
        QCOMPARE(h, 5u);
    } else {
        QCOMPARE(w, 4u);
        QCOMPARE(h, 8u);
    }

    // Read the texture back through a framebuffer.
    GLuint fbo = 0;
    gl->glGenFramebuffers(1, &fbo);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    QCOMPARE(gl->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    QByteArray pixels(int(w * h * 4), 0);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    QCOMPARE(gl->glGetError(), GLenum(GL_NO_ERROR));
    gl->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
    gl->glDeleteFramebuffers(1, &fbo);

    // The first texture row holds the image's last row (of the padded image).
    const int padRows = int(h) - 5;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x) {
            // With h = 5, image row 0 is read from texture row 4 and image row 4 from texture row
            // 0.
            const int row = int(h) - 1 - y - padRows;
            const uchar* p
                = reinterpret_cast<const uchar*>(pixels.constData()) + (row * int(w) + x) * 4;
            const QRgb c = img.pixel(x, y);
            QCOMPARE(int(p[0]), qRed(c));
            QCOMPARE(int(p[1]), qGreen(c));
            QCOMPARE(int(p[2]), qBlue(c));
            QCOMPARE(int(p[3]), qAlpha(c));
        }
    }

    // A second upload reuses the name.
    const GLuint before = tex;
    textureFromImage(img.scaled(2, 2), tex, nullptr, nullptr);
    QCOMPARE(tex, before);
    gl->glDeleteTextures(1, &tex);
}

void TestGlTexture::nullImageUploadsNothing()
{
    GLuint tex = 0;
    // Arbitrary starting values that a stray write would change.
    uint w = 7, h = 9;
    textureFromImage(QImage(), tex, &w, &h);
    QCOMPARE(tex, 0u);
    QCOMPARE(w, 7u);
    QCOMPARE(h, 9u);
}

QTEST_MAIN(TestGlTexture)
#include "tst_gl_texture.moc"
