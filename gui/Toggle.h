#pragma once
#include <string>

#include "gui/Button.h"

namespace gui {

/// A latching toggle: a press and a release on it flip its value once, on the
/// release, and report it. A press released elsewhere changes nothing.
class Toggle : public Button {
public:
    Toggle(float x, float y, float width, float height, bool value, const std::string& name,
           int fontKind);

    void onMouseDrag(int x, int y, int button) override;
    void onMousePress(int x, int y, int button) override;
    void onMouseRelease(int x, int y, int button) override;
    /// Own padding only: the label never paints padding of its own.
    void setPaddedShown(bool shown) override;
    void setPaddedOutlineShown(bool shown) override;

protected:
    Toggle() = default;
};

}  // namespace gui
