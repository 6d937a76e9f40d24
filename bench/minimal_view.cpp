// The smallest useful GL view: clear, then one lit GLU sphere. It is the yardstick for the
// cost of a frame and, built into its own program, for start-up time and memory.
#include <QGLWidget>

#include <GL/glu.h>

namespace {

class MinimalSphereView : public QGLWidget
{
public:
    MinimalSphereView() : QGLWidget(nullptr, nullptr, Qt::WindowFlags()) {}
    ~MinimalSphereView() override
    {
        makeCurrent();
        if (quadric) gluDeleteQuadric(quadric);
    }

protected:
    void initializeGL() override
    {
        static const GLfloat lightPos[4] = {20.0f, 20.0f, 10.0f, 1.0f};
        glEnable(GL_COLOR_MATERIAL);
        glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        quadric = gluNewQuadric();
        gluQuadricNormals(quadric, GLU_SMOOTH);
    }
    void resizeGL(int w, int h) override { glViewport(0, 0, w, h); }
    void paintGL() override
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(0.3f, 0.3f, 0.3f);
        gluSphere(quadric, 0.5, 32, 32);
    }

private:
    GLUquadric *quadric = nullptr;
};

} // namespace

QGLWidget *createMinimalSphereView()
{
    return new MinimalSphereView;
}
