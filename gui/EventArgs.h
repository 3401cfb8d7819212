#pragma once

namespace gui {

class Widget;

/// What a canvas's change event carries: the widget whose change is reported.
/// A canvas reuses one record for every notification, so a listener reads the
/// widget at its start (a nested notification overwrites it).
struct EventArgs {
    Widget* widget = nullptr;  ///< not owned
};

}  // namespace gui
