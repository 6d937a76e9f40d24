// SPDX-License-Identifier: GPL-3.0-or-later
// The 3D view's GL set-up and drawing: display lists of the body, the arrows and the ellipsoid,
// the light, the paint of one frame with its traces, and the L and omega arrows.
#include "glwidget.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QTimer>

#include <GL/glu.h>

#include <algorithm>
#include <memory>

#include <Eigen/Geometry>
#include <cmath>

#include "drawables.h"
#include "glwidget_p.h"
#include "objreader.h"
#include "rigidbody.h"

using namespace kvelta::view;

namespace {

// Warnings raised while the GL state is built are shown once control is back in the event
// loop: a modal box there would run while the window is still being shown. They come in order.
void warnLater(const QString &text)
{
    static QStringList pending;
    pending << text;
    if (pending.size() > 1) return; // the box on screen takes the next one in turn
    QTimer::singleShot(0, qApp, [] {
        while (!pending.isEmpty()) {
            QMessageBox::warning(nullptr, GLWidget::tr("Warning"), pending.first());
            pending.removeFirst();
        }
    });
}

void emitTriangles(const kvelta::ObjMesh &mesh)
{
    const float *v = mesh.vertices.data();
    const int *t = mesh.triangles.data();
    const std::size_t count = mesh.triangleCount();
    glBegin(GL_TRIANGLES);
    for (std::size_t j = 0; j < count; ++j) {
        const float *a = v + 3 * t[3 * j], *b = v + 3 * t[3 * j + 1], *c = v + 3 * t[3 * j + 2];
        float n[3];
        kvelta::faceNormal(a, b, c, n);
        glNormal3fv(n);
        glVertex3fv(a);
        glVertex3fv(b);
        glVertex3fv(c);
    }
    glEnd();
}

// The sphere's texture as it always was: rows as stored (the first row at t = 0), RGB inside,
// linear filtering, no mipmaps. Pictures larger than the GL takes are scaled down to fit.
GLuint makeTexture(QImage image)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && (image.width() > maxSize || image.height() > maxSize))
        image = image.scaled(qMin(image.width(), int(maxSize)), qMin(image.height(), int(maxSize)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGBA8888); // four bytes a pixel: rows stay aligned
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

} // namespace

void GLWidget::releaseBeforeContextGoes()
{
    makeCurrent();
    releaseGLObjects();
    doneCurrent();
}

void GLWidget::releaseGLObjects()
{
    if (!glObjectsMade) return;
    glDeleteLists(objectList, 1);
    glDeleteLists(arrowList, 1);
    glDeleteLists(ellipsoidList, 1);
    if (vectorList) glDeleteLists(vectorList, 1);
    vectorList = 0;
    if (textureId) glDeleteTextures(1, &textureId);
    textureId = 0;
    layer.release();
    glObjectsMade = false;
}

void GLWidget::initializeGL()
{
    if (inGLSetup) return;
    inGLSetup = true;
    // Runs again when the toolkit replaces the widget's context (the view moved to another
    // window) and for an export without a context of the view's own: drop what the previous
    // run made so that nothing leaks.
    releaseGLObjects();
    // The toolkit destroys the context without asking when the view changes windows: the lists
    // and the texture go first, with that context current.
    if (QOpenGLContext *own = context())
        connect(own, &QOpenGLContext::aboutToBeDestroyed, this, &GLWidget::releaseBeforeContextGoes,
                Qt::UniqueConnection);

    static const GLfloat lightPos[4] = {20.0f, 20.0f, 10.0f, 1.0f};
    static const GLfloat ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    static const GLfloat reflectance[4] = {0.3f, 0.3f, 0.3f, 1.0f};

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity(); // the light is fixed to the screen
    glEnable(GL_COLOR_MATERIAL);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

    if (!objectFile.isEmpty())
        objectList = makeShape(objectFile.constData(), reflectance);
    else
        objectList = makeSphere(0.5f, textureFile, 16, 16);
    arrowList = makeShape(arrowFile.constData(), kAxisColours[1]); // the triad's +Y arrow
    ellipsoidList = makeEllipsoid(0.65f, 24, 24);
    glObjectsMade = true;

    glEnable(GL_NORMALIZE);
    // Direct calls: an off-screen rendering runs this with its own framebuffer bound,
    // which makeCurrent() would undo.
    applyLineWidth();
    applyBackgroundColor();
    inGLSetup = false;
}

void GLWidget::resizeGL(int w, int h)
{
    const int side = qMax(w, h);
    viewport[0] = (w - side) / 2;
    viewport[1] = (h - side) / 2;
    viewport[2] = viewport[3] = side;
    applyViewport();
}

void GLWidget::applyViewport()
{
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GLWidget::paintGL()
{
    if (inGLSetup) return;
    // The toolkit sets a viewport of the whole widget before every paint; the view's own square
    // one from resizeGL is put back.
    applyViewport();
    if (localAngle != 0) {
        glLoadIdentity();
        glRotated(localAngle, localAxis[0], localAxis[1], localAxis[2]);
        glMultMatrixd(bodyMatrix);
        glGetDoublev(GL_MODELVIEW_MATRIX, bodyMatrix);
        restartExactMotion(); // from the orientation the keys gave the body
    }
    if (resetBody == 1) {
        loadIdentity(bodyMatrix);
        resetBody = 0;
        restartExactMotion();
    }
    if (viewAngleX != 0 || viewAngleY != 0 || viewAngleZ != 0) {
        glLoadIdentity();
        if (viewAngleX != 0) glRotated(viewAngleX, 1, 0, 0);
        if (viewAngleY != 0) glRotated(viewAngleY, 0, 1, 0);
        if (viewAngleZ != 0) glRotated(viewAngleZ, 0, 0, 1);
        glMultMatrixd(viewMatrix);
        glGetDoublev(GL_MODELVIEW_MATRIX, viewMatrix);
    }
    if (resetView == 1) {
        loadIdentity(viewMatrix);
        resetView = 0;
    }

    glLoadIdentity();
    glPushMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The stencil as well, which nothing in the frame reads: software GL clears a packed
    // depth-stencil buffer whole several times faster than its depth alone.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Keep the cleared alpha of 1: an off-screen rendering has an alpha channel, and the
    // translucent ellipsoid would otherwise leave see-through pixels in the exported image.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glMultMatrixd(viewMatrix);
    drawTraces();
    if (drawVectors || drawPoinsot) drawVectorArrows();
    glMultMatrixd(bodyMatrix);
    if (drawBody) drawObject(objectList);
    drawObject(arrowList);
    // Before and after the translucent ellipsoid, which veils what lies behind it.
    if (drawPoinsot) drawPoinsotBehind();
    if (drawEllipsoid || drawPoinsot) drawObject0(ellipsoidList);
    if (drawPoinsot) drawPoinsotInFront();
    glPopMatrix();
    if (showGhost && !exactMotion && exactState().valid()) drawGhost();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    updateLegend();
}

// Appends the current point to each switched-on trace, then draws the traces: while nothing that
// shapes their pixels has changed, only the new segments, into the layer that holds the rest.
// With `refining`, between paints, it records nothing and only goes on filling the layer; true
// while the layer has more to do then.
bool GLWidget::drawTraces(bool refining)
{
    kvelta::TraceStrip strips[3];
    for (int t = 0; t < 3; ++t) {
        strips[t].r = kAxisColours[t][0];
        strips[t].g = kAxisColours[t][1];
        strips[t].b = kAxisColours[t][2];
    }
    const bool on[3] = {drawX, drawY, drawZ};
    if (drawLines)
        for (int t = 0; t < 3; ++t)
            if (on[t]) {
                const kvelta::TraceStrip coloured = strips[t];
                strips[t] = traces[t].record(bodyMatrix + 4 * t, !refining);
                strips[t].r = coloured.r;
                strips[t].g = coloured.g;
                strips[t].b = coloured.b;
            }
    // The members that shape the trace pixels; the layer compares the GL state on its own.
    kvelta::TraceLayer::CallerKey key{};
    int i = 0;
    for (double v : viewMatrix) key[i++] = v;
    key[i++] = backgroundColor.redF();
    key[i++] = backgroundColor.greenF();
    key[i++] = backgroundColor.blueF();
    key[i++] = backgroundColor.alphaF();
    key[i++] = lineWidth;
    key[i++] = drawLines;
    key[i++] = drawX;
    key[i++] = drawY;
    key[i++] = drawZ;
    // On screen the view draws into the widget's own framebuffer object; an off-screen rendering
    // (the image export) binds another, and there the traces are drawn in full, the layer left alone.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    kvelta::TraceTarget target;
    target.framebuffer = GLuint(bound);
    target.width = qRound(width() * devicePixelRatioF());
    target.height = qRound(height() * devicePixelRatioF());
    target.rowsTopDown = false; // a framebuffer object, like the layer
    if (refining) return layer.refine(strips, key, target);
    layer.paint(strips, key, target, target.framebuffer == defaultFramebufferObject());
    // Long traces seen anew are filled into the layer over several paints: a running view paints
    // on its own, a stopped one goes on between paints.
    if (layer.pending() && !timer->isActive() && !refineQueued) {
        refineQueued = true;
        QTimer::singleShot(0, this, &GLWidget::refineTraces);
    }
    return false;
}

// One slice of the layer's refill between paints, with the GL state of a paint's traces; the
// exact frame is painted when the layer is full.
void GLWidget::refineTraces()
{
    refineQueued = false;
    if (!isValid() || inGLSetup || timer->isActive()) return; // a running view fills it as it paints
    makeCurrent();
    applyViewport();
    glLoadIdentity();
    glPushMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glMultMatrixd(viewMatrix);
    const bool more = drawTraces(true);
    glPopMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (more) {
        refineQueued = true;
        QTimer::singleShot(0, this, &GLWidget::refineTraces);
    } else if (layer.approximate()) {
        updateGL(); // the exact frame, from the filled layer (or in full where it cannot be kept)
    }
}

void GLWidget::recordTracePoints()
{
    if (!drawLines) return;
    const bool on[3] = {drawX, drawY, drawZ};
    for (int t = 0; t < 3; ++t)
        if (on[t]) traces[t].record(bodyMatrix + 4 * t, true);
}

void GLWidget::drawObject(GLuint list)
{
    glPushMatrix();
    glScalef(zoom, zoom, zoom);
    glCallList(list);
    glPopMatrix();
}

void GLWidget::drawObject0(GLuint list)
{
    glPushMatrix();
    glScalef(float(ellipsoidScale(Ix)), float(ellipsoidScale(Iy)), float(ellipsoidScale(Iz)));
    glCallList(list);
    glPopMatrix();
}

void GLWidget::applyLineWidth()
{
    glLineWidth(lineWidth);
}

void GLWidget::applyBackgroundColor()
{
    glClearColor(float(backgroundColor.redF()), float(backgroundColor.greenF()), float(backgroundColor.blueF()), 1.0f);
}

GLuint GLWidget::makeShape(const char *fileName, const float *color)
{
    // The file is read before the list is opened, so that a failed read records nothing.
    const bool body = fileName == objectFile.constData();
    std::shared_ptr<const kvelta::ObjMesh> held = body ? bodyMesh : nullptr;
    vertexCount = 0;
    faceCount = 0;
    if (!held) {
        auto mesh = std::make_shared<kvelta::ObjMesh>();
        mesh->withNormals = false; // computed per triangle while the list is recorded
        // Qt 5 builds the lists again for every image export and once more at the next paint:
        // a missing mesh is reported once per view, not at each of those rebuilds.
        const kvelta::ObjReadStatus status = kvelta::loadObjFile(fileName, *mesh);
        if (status != kvelta::ObjReadStatus::Read && !reportedMissing.contains(QByteArray(fileName))) {
            reportedMissing.insert(QByteArray(fileName));
            warnLater(
                (status == kvelta::ObjReadStatus::OutOfMemory ? tr("Not enough memory to load ") : tr("Can't open "))
                + QString::fromUtf8(fileName));
        }
        held = mesh;
        if (body && status == kvelta::ObjReadStatus::Read) bodyMesh = held;
    }
    const kvelta::ObjMesh &mesh = *held;
    vertexCount = mesh.vertexLines;
    faceCount = mesh.faceLines;

    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glColor4fv(color);
    if (body) {
        glPushMatrix();
        glMultMatrixd(meshTransform);
    }
    emitTriangles(mesh);
    if (body) glPopMatrix();
    // Only the view's own arrow path gets the triad; a body file of the same name is drawn once.
    if (fileName == arrowFile.constData()) {
        glColor4fv(kAxisColours[0]);
        glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
        emitTriangles(mesh);
        glColor4fv(kAxisColours[2]);
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        emitTriangles(mesh);
    }
    glEndList();
    return list;
}

GLuint GLWidget::makeVectorArrow()
{
    // The same arrow mesh as the triad, without colour: each vector sets its own. A missing
    // file was reported when the triad was made; the list is then empty.
    kvelta::ObjMesh mesh;
    mesh.withNormals = false;
    kvelta::readObjFile(arrowFile.constData(), mesh);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    emitTriangles(mesh);
    glEndList();
    return list;
}

namespace {

// Draws the +Y arrow list turned onto direction d (any length) and stretched to the given
// length, thinned by `width`: a right-handed basis with d as its second column.
void drawArrowAlong(GLuint list, const Eigen::Vector3d &d, double length, double width)
{
    const double n = d.norm();
    if (!(n > 0) || !std::isfinite(n) || !(length > 0)) return;
    const Eigen::Vector3d y = d / n;
    // Any unit vector across y: start from the world axis least aligned with it.
    int least;
    y.cwiseAbs().minCoeff(&least);
    const Eigen::Vector3d x = Eigen::Vector3d::Unit(least).cross(y).normalized();
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    m.block<3, 1>(0, 0) = x * width;
    m.block<3, 1>(0, 1) = y * length;
    m.block<3, 1>(0, 2) = x.cross(y) * width;
    glPushMatrix();
    glMultMatrixd(m.data());
    glCallList(list);
    glPopMatrix();
}

} // namespace

void GLWidget::drawVectorArrows()
{
    // Made when first drawn, so that a scene without the vectors holds no list for them.
    if (!vectorList) vectorList = makeVectorArrow();
    // Body-frame ω and L = Iω turned into the lab frame by the body's orientation.
    const Eigen::Vector3d w = model.angularVelocity();
    const Eigen::Matrix3d R = model.orientation();
    const Eigen::Vector3d wLab = R * w, lLab = R * Eigen::Vector3d(Ix, Iy, Iz).cwiseProduct(w);
    const double wLen = w.norm();
    const double panelLen = model.panelOmega().norm();
    const double wScale = omegaAtStart > 0 ? panelLen / omegaAtStart : 1.0;
    // Both are scaled alike, so that the longer reaches just inside the part of the drawing's
    // square that the view shows, whatever way it points, when ω is at its longest in this
    // motion: L, conserved, keeps its length while ω grows and shrinks.
    const int side = viewport[2];
    const double reach = side > 0 ? vectorReach(side + 2 * viewport[0], side + 2 * viewport[1]) : 0.95;
    double wLongest = wScale;
    if (wLen > 0) wLongest *= kvelta::largestAngularSpeed(Ix, Iy, Iz, omegaX, omegaY, omegaZ) / wLen;
    const double scale = reach / std::max(1.0, std::isfinite(wLongest) ? wLongest : 1.0);
    // L a little thicker than ω, so that the two stay apart where they point alike.
    if (drawVectors) {
        glColor4fv(kMomentumColour);
        drawArrowAlong(vectorList, lLab, scale, 1.3);
    }
    // In Poinsot's construction ω ends at the point of contact.
    glColor4fv(kOmegaColour);
    drawArrowAlong(vectorList, wLab, drawPoinsot ? poinsotOmegaLength() : wScale * scale, 1.0);
}

double GLWidget::vectorReach(int width, int height)
{
    // The square is as large as the longer side; the shorter one shows this much of it, and a
    // twentieth stays free for the arrow's head.
    if (width <= 0 || height <= 0) return 0.95;
    return 0.95 * double(std::min(width, height)) / double(std::max(width, height));
}

// The exact motion's triad as thin translucent lines over the scene, in the triad's colours: where
// the body would be, drawn whatever hides it.
void GLWidget::drawGhost()
{
    kvelta::GhostDrawable::draw(viewMatrix, ghostMatrix, zoom);
}

GLuint GLWidget::makeSphere(float radius, QString imageFile, int slices, int stacks)
{
    // The texture is made before the list is recorded and bound inside it: same picture,
    // and the texture object outlives the recording.
    QImage image;
    // Only a regular file: reading a named pipe or a device might never end.
    if (!imageFile.isEmpty() && QFileInfo(imageFile).isFile()) image.load(imageFile);
    if (textureId) glDeleteTextures(1, &textureId);
    textureId = 0;
    if (!image.isNull()) textureId = makeTexture(image);

    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (textureId) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textureId);
    }
    GLUquadric *q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluQuadricTexture(q, GL_TRUE);
    gluSphere(q, radius, slices, stacks);
    gluDeleteQuadric(q);
    glDisable(GL_TEXTURE_2D);
    glEndList();
    return list;
}

GLuint GLWidget::makeEllipsoid(float radius, int slices, int stacks)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    GLUquadric *q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluSphere(q, radius, slices, stacks);
    gluDeleteQuadric(q);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glEndList();
    return list;
}
