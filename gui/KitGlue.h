#pragma once
#include "kit/AppEvents.h"

namespace gui {

/// Connects an object to the kit's application events: once registered, the
/// kit calls the app* operations right after the application's own hooks.
/// Subclasses (the canvas) override the app* operations they need.
class KitGlue {
public:
    virtual ~KitGlue() = default;

    virtual void onKitMousePressed(kit::MouseEventArgs& e);
    virtual void onKitMouseDragged(kit::MouseEventArgs& e);
    virtual void onKitMouseReleased(kit::MouseEventArgs& e);
    virtual void onKitMouseMoved(kit::MouseEventArgs& e);
    virtual void appUpdate();
    virtual void appDraw();
    virtual void appExit();
    virtual void appKeyPressed(int key);
    virtual void appKeyReleased(int key);
    virtual void appMousePressed(int x, int y, int button);
    virtual void appMouseDragged(int x, int y, int button);
    virtual void appMouseReleased(int x, int y, int button);
    virtual void appMouseMoved(int x, int y);
    virtual void appWindowResized(int width, int height);

    /// Appends this object to the kit's listener lists (an existing entry moves to the end).
    void registerKitListeners();
    void unregisterKitListeners();

private:
    void onKitUpdate(kit::EventArgs&);
    void onKitDraw(kit::EventArgs&);
    void onKitExit(kit::EventArgs&);
    void onKitWindowResized(kit::ResizeEventArgs& e);
    void onKitKeyPressed(kit::KeyEventArgs& e);
    void onKitKeyReleased(kit::KeyEventArgs& e);
};

}  // namespace gui
