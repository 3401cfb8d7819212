/*
 * Translates the kit's application events into app* calls with plain arguments. Registration ties
 * one onKit* handler to each of ten events; a handler unpacks its event record and calls the
 * matching virtual operation, which does nothing unless a subclass overrides it. The defaulted
 * destructor does not unregister, so a registered object has to call unregisterKitListeners before
 * it is destroyed.
 */
#include "gui/KitGlue.h"

namespace gui {

// The mouse handlers are virtual themselves, so a subclass can take the whole event record. An
// override that does not call the base version also stops the app* call.
void KitGlue::onKitMousePressed(kit::MouseEventArgs& e) { appMousePressed(e.x, e.y, e.button); }
void KitGlue::onKitMouseDragged(kit::MouseEventArgs& e) { appMouseDragged(e.x, e.y, e.button); }
void KitGlue::onKitMouseReleased(kit::MouseEventArgs& e) { appMouseReleased(e.x, e.y, e.button); }
void KitGlue::onKitMouseMoved(kit::MouseEventArgs& e) { appMouseMoved(e.x, e.y); }
void KitGlue::appUpdate() {}
void KitGlue::appDraw() {}
void KitGlue::appExit() {}
void KitGlue::appKeyPressed(int) {}
void KitGlue::appKeyReleased(int) {}
void KitGlue::appMousePressed(int, int, int) {}
void KitGlue::appMouseDragged(int, int, int) {}
void KitGlue::appMouseReleased(int, int, int) {}
void KitGlue::appMouseMoved(int, int) {}
void KitGlue::appWindowResized(int, int) {}

// These handlers are private and not virtual, so subclasses react to such events through the app*
// operations alone.
void KitGlue::onKitUpdate(kit::EventArgs&) { appUpdate(); }
void KitGlue::onKitDraw(kit::EventArgs&) { appDraw(); }
void KitGlue::onKitExit(kit::EventArgs&) { appExit(); }
void KitGlue::onKitWindowResized(kit::ResizeEventArgs& e) { appWindowResized(e.width, e.height); }
void KitGlue::onKitKeyPressed(kit::KeyEventArgs& e) { appKeyPressed(e.key); }
void KitGlue::onKitKeyReleased(kit::KeyEventArgs& e) { appKeyReleased(e.key); }

// Pointers to the virtual mouse handlers still dispatch to a subclass's override. Calling this
// again puts the object behind listeners added since: with A then B registered, registering A
// again gives B, A.
void KitGlue::registerKitListeners() {
    kit::AppEvents& events = kit::appEvents();
    events.draw.add(this, &KitGlue::onKitDraw);
    events.update.add(this, &KitGlue::onKitUpdate);
    events.exit.add(this, &KitGlue::onKitExit);
    events.mouseReleased.add(this, &KitGlue::onKitMouseReleased);
    events.mousePressed.add(this, &KitGlue::onKitMousePressed);
    events.mouseMoved.add(this, &KitGlue::onKitMouseMoved);
    events.mouseDragged.add(this, &KitGlue::onKitMouseDragged);
    events.windowResized.add(this, &KitGlue::onKitWindowResized);
    events.keyPressed.add(this, &KitGlue::onKitKeyPressed);
    events.keyReleased.add(this, &KitGlue::onKitKeyReleased);
}

// Each pair of object and method must match one added above; an event left out here would go on
// calling this object.
void KitGlue::unregisterKitListeners() {
    kit::AppEvents& events = kit::appEvents();
    events.draw.remove(this, &KitGlue::onKitDraw);
    events.update.remove(this, &KitGlue::onKitUpdate);
    events.exit.remove(this, &KitGlue::onKitExit);
    events.mouseReleased.remove(this, &KitGlue::onKitMouseReleased);
    events.mousePressed.remove(this, &KitGlue::onKitMousePressed);
    events.mouseMoved.remove(this, &KitGlue::onKitMouseMoved);
    events.mouseDragged.remove(this, &KitGlue::onKitMouseDragged);
    events.windowResized.remove(this, &KitGlue::onKitWindowResized);
    events.keyPressed.remove(this, &KitGlue::onKitKeyPressed);
    events.keyReleased.remove(this, &KitGlue::onKitKeyReleased);
}

}  // namespace gui
