/*
 * Gives free functions access to one shared runtime state, which Loop also reads and updates.
 * Setters store the value first, then pass on those that a window or renderer must act on, so
 * getters return the requested value even when nothing applied it.
 */
#include "kit/Runtime.h"

#include "kit/Loop.h"
#include "kit/RuntimeState.h"

namespace kit {

// Built on first use, so it is ready even for code that runs during static initialisation.
RuntimeState& runtimeState() {
    static RuntimeState state;
    return state;
}

float getFrameRate() { return runtimeState().frameRate; }
void setFrameRate(int framesPerSecond) {
    // Zero and negative rates are stored as 0, which Loop treats as no target.
    runtimeState().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 0;
}
int getTargetFrameRate() { return runtimeState().targetFrameRate; }
unsigned long long getFrameNum() { return runtimeState().frameNum; }

int getWindowWidth() { return runtimeState().windowWidth; }
int getWindowHeight() { return runtimeState().windowHeight; }

void setVerticalSync(bool on) {
    runtimeState().verticalSync = on;
    if (runtimeState().applyVerticalSync) runtimeState().applyVerticalSync(on);
}
bool isVerticalSync() { return runtimeState().verticalSync; }

void enableSmoothing() {
    runtimeState().smoothing = true;
    // Reaches only the renderer installed now; setRenderer does not repeat it for a later one.
    renderer().setSmoothing(true);
}
void disableSmoothing() {
    runtimeState().smoothing = false;
    renderer().setSmoothing(false);
}
bool isSmoothing() { return runtimeState().smoothing; }

void setWindowTitle(const std::string& title) {
    runtimeState().windowTitle = title;
    if (runtimeState().applyWindowTitle) runtimeState().applyWindowTitle(title);
}
std::string getWindowTitle() { return runtimeState().windowTitle; }

void setEscapeQuitsApp(bool quits) { runtimeState().escapeQuits = quits; }
bool escapeQuitsApp() { return runtimeState().escapeQuits; }

}  // namespace kit
