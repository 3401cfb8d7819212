#include "kit/GlutWindow.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <opencv2/core.hpp>

#include "kit/AppEvents.h"
#include "kit/GlRenderer.h"
#include "kit/PngFile.h"
#include "kit/Loop.h"
#include "kit/Runtime.h"
#include "kit/RuntimeState.h"

namespace kit {

namespace {

// GLUT calls plain functions, so the running loop is reached through these.
std::unique_ptr<Loop> loop;
GlRenderer* glRenderer = nullptr;
bool pacing = true;
int snapshotFrames = 0;
std::string snapshotPath;
bool snapshotFailed = false;

bool writeSnapshot(const std::string& path) {
    const int w = runtimeState().windowWidth, h = runtimeState().windowHeight;
    cv::Mat pixels(h, w, CV_8UC3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, pixels.data);
    cv::Mat upright;
    cv::flip(pixels, upright, 0);  // OpenGL's rows run bottom to top
    if (writePng(path, upright)) return true;
    std::cout << "cannot write snapshot \"" << path << "\"" << std::endl;
    return false;
}

/// Ends the application while the OpenGL context still exists (freeglut tears
/// it down as soon as its main loop returns): the exit hook runs, the
/// application is deleted with its textures, then GLUT's loop is left.
void finish() {
    if (!loop) return;
    loop->exit();
    loop.reset();
    runtimeState().applyWindowTitle = nullptr;  // the window goes with GLUT's loop
    glutLeaveMainLoop();
}

void leaveIfQuitRequested() {
    if (loop && loop->quitRequested()) finish();
}

void onDisplay() {
    if (!loop) return;
    loop->frame();
    if (snapshotFrames > 0 && getFrameNum() >= static_cast<unsigned long long>(snapshotFrames)) {
        snapshotFailed = !writeSnapshot(snapshotPath);
        loop->requestQuit();
    }
    glutSwapBuffers();
    leaveIfQuitRequested();
}

// GLUT drops Shift+Tab: X names it ISO_Left_Tab, which is neither text nor one of GLUT's
// special keys. The idle step takes it from the window's event queue before GLUT reads
// the queue again, and delivers it as the kit's keyBackTab.
Bool isBackTab(Display*, XEvent* event, XPointer) {
    if (event->type != KeyPress && event->type != KeyRelease) return False;
    const bool shifted = event->xkey.state & ShiftMask;
    return shifted && XLookupKeysym(&event->xkey, 1) == XK_ISO_Left_Tab ? True : False;
}

void deliverBackTabs() {
    Display* display = glXGetCurrentDisplay();
    XEvent event;
    while (loop && display && XCheckIfEvent(display, &event, isBackTab, nullptr)) {
        if (event.type == KeyPress)
            loop->keyPressed(keyBackTab);
        else
            loop->keyReleased(keyBackTab);
        leaveIfQuitRequested();
    }
}

void waitForNextFrame() {
    if (pacing) {
        const double wait = loop->secondsUntilNextFrame();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    if (snapshotFrames > 0 || loop->wantsFrame()) {
        glutPostRedisplay();
        return;
    }
    // Nothing would change on screen: no redraw, and a short nap instead of a busy
    // idle loop, short enough that input is answered within a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void onIdle() {
    // Before and after the wait: GLUT reads the queue right after this returns.
    deliverBackTabs();
    if (!loop) return;
    waitForNextFrame();
    deliverBackTabs();
}

void onReshape(int width, int height) {
    if (glRenderer) glRenderer->resize(width, height);
    if (loop) loop->windowResized(width, height);
}

// Shift+Tab comes as a Tab with Shift held; the kit tells the two apart.
int kitKey(unsigned char key) {
    if (key == '\t' && (glutGetModifiers() & GLUT_ACTIVE_SHIFT)) return keyBackTab;
    return key;
}

void onKey(unsigned char key, int, int) {
    if (loop) loop->keyPressed(kitKey(key));
    leaveIfQuitRequested();
}
void onKeyUp(unsigned char key, int, int) {
    if (loop) loop->keyReleased(kitKey(key));
}
void onSpecial(int key, int, int) {
    if (loop) loop->keyPressed(keySpecialBase + key);
    leaveIfQuitRequested();
}
void onSpecialUp(int key, int, int) {
    if (loop) loop->keyReleased(keySpecialBase + key);
}

int kitButton(int glutButton) {
    switch (glutButton) {
        case GLUT_LEFT_BUTTON: return mouseButtonLeft;
        case GLUT_MIDDLE_BUTTON: return mouseButtonMiddle;
        case GLUT_RIGHT_BUTTON: return mouseButtonRight;
        default: return glutButton;
    }
}

void onMouse(int button, int state, int x, int y) {
    if (!loop) return;
    // freeglut reports the wheel as buttons 3 (up) and 4 (down), a press and a
    // release per step; a turn of the wheel is not a click and must not press a
    // control, so it becomes one scroll step on the press.
    constexpr int wheelUp = 3, wheelDown = 4;
    if (button == wheelUp || button == wheelDown) {
        if (state == GLUT_DOWN) loop->mouseScrolled(x, y, button == wheelUp ? 1 : -1);
        return;
    }
    if (button > GLUT_RIGHT_BUTTON) return;
    if (state == GLUT_DOWN)
        loop->mousePressed(x, y, kitButton(button));
    else
        loop->mouseReleased(x, y, kitButton(button));
}
void onMotion(int x, int y) {
    if (loop) loop->mouseDragged(x, y);
}
void onPassiveMotion(int x, int y) {
    if (loop) loop->mouseMoved(x, y);
}
void onEntry(int state) {
    if (loop) loop->app().windowEntered(state == GLUT_ENTERED);
}
void onClose() { finish(); }

void applySwapInterval(bool on) {
    using SwapIntervalMesa = int (*)(unsigned);
    auto swap = reinterpret_cast<SwapIntervalMesa>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    if (swap) swap(on ? 1 : 0);
}

/// The title stored as UTF-8 in both of the window's names (WM_NAME and _NET_WM_NAME), so
/// that names beyond Latin-1 and the dash show as they are written. Not through GLUT: it
/// would hand WM_NAME to X as Latin-1 first, and write to the display once more each time
/// the title changes (each frame shown while playing).
void applyTitle(const std::string& title) {
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (!display || !window) return;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    const int length = static_cast<int>(title.size());
    for (Atom name : {XA_WM_NAME, XInternAtom(display, "_NET_WM_NAME", False)})
        XChangeProperty(display, window, name, utf8, 8, PropModeReplace, bytes, length);
    XFlush(display);
}

constexpr char kSoftwareRendererThreads[] = "2";

/// A connection to the display, or nullptr when there is none. freeglut would
/// end the process itself when it cannot connect, so the kit asks first.
Display* connectToDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    return XOpenDisplay(name);
}

}  // namespace

bool GlutWindow::setupOpenGL(int width, int height, Mode mode, const std::string& title) {
    Display* probe = connectToDisplay();
    if (!probe) {
        std::cout << "no display: cannot open a window (is DISPLAY set? try xvfb-run)" << std::endl;
        return false;
    }
    // The software renderer of machines without a graphics card (llvmpipe) starts a
    // drawing thread per core; two draw this window's pictures and panels, and each one
    // more only costs processor time handing work over (on 15 cores 2.1-2.7 s of the
    // renderer's threads per 1000 pairs shown against 1.1 s with two). A number the user
    // set stays. Set before the driver loads, while no other thread runs.
    setenv("LP_NUM_THREADS", kSoftwareRendererThreads, 0);
    int argc = 1;
    char name[] = "framepair";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    // Everything is drawn flat, in order, with no depth test: no depth buffer to
    // allocate and clear on every frame.
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(0, 0);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutCreateWindow(title.c_str());
    // Closed only now: an X server whose last client leaves resets itself (as
    // Xvfb under xvfb-run does), and freeglut's own connection could lose that race.
    XCloseDisplay(probe);
    if (mode == Mode::fullscreen) glutFullScreen();
    glewInit();
    runtimeState().windowWidth = width;
    runtimeState().windowHeight = height;
    runtimeState().applyVerticalSync = applySwapInterval;
    runtimeState().windowTitle = title;
    runtimeState().applyWindowTitle = applyTitle;
    opened_ = true;
    return true;
}

void GlutWindow::snapshotAfter(int frames, const std::string& pngPath) {
    snapshotFrames_ = frames < 1 ? 1 : frames;
    snapshotPath_ = pngPath;
}

int GlutWindow::runApp(std::unique_ptr<App> app) {
    if (!opened_) return 1;
    GlRenderer renderer;
    glRenderer = &renderer;
    Renderer* previous = setRenderer(&renderer);
    renderer.resize(runtimeState().windowWidth, runtimeState().windowHeight);

    pacing = pacing_;
    snapshotFrames = snapshotFrames_;
    snapshotPath = snapshotPath_;
    snapshotFailed = false;

    loop = std::make_unique<Loop>(std::move(app), runtimeState().windowWidth,
                                  runtimeState().windowHeight);
    loop->setup();

    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKey);
    glutKeyboardUpFunc(onKeyUp);
    glutSpecialFunc(onSpecial);
    glutSpecialUpFunc(onSpecialUp);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onPassiveMotion);
    glutEntryFunc(onEntry);
    glutCloseFunc(onClose);

    if (loop->running())
        glutMainLoop();  // returns after finish(); GLUT is torn down by then
    else
        finish();
    loop.reset();

    setRenderer(previous);
    glRenderer = nullptr;
    opened_ = false;
    return snapshotFailed ? 1 : 0;
}

}  // namespace kit
