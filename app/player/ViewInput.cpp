// The keys and the pointer of the pictures area: the view, the difference's
// gain, zoom and pan, the wipe's divider and the pixel readout.
#include "app/player/ComparisonApp.h"

namespace framepair {

bool ComparisonApp::viewKeyPressed(int key) {
    switch (key) {
        case 'v': views.nextView(); return true;
        case '[':
        case ']': views.changeGain(key == ']'); return true;
        case 'r': views.zoom().reset(); return true;
        case 'i': views.toggleReadout(); return true;
        case 'y': views.nextPlane(); return true;
        default: return false;
    }
}

void ComparisonApp::updateReadout() {
    if (!views.readoutShown()) return;
    // The readout looks into the frames the sources keep: main play's reading pauses.
    for (VideoLane* lane : lanes()) lane->readAhead.finish();
    views.updateReadout(video1, video2(), mouseX, mouseY, viewPlaces);
}

void ComparisonApp::mouseMoved(int x, int y) {
    if (videosFound) views.pointerMoved(x, y, viewPlaces);
}

void ComparisonApp::mousePressed(int x, int y, int button) {
    if (videosFound) views.pressed(x, y, button, viewPlaces);
}

void ComparisonApp::mouseDragged(int x, int y, int) {
    if (videosFound) views.dragged(x, y, viewPlaces);
}

void ComparisonApp::mouseReleased(int, int, int) { views.released(); }

void ComparisonApp::mouseScrolled(int x, int y, int steps) {
    if (videosFound) views.wheel(x, y, steps, viewPlaces);
}

}  // namespace framepair
