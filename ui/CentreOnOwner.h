// Where a modal window opens, as the framework places its dialogs and message
// boxes: centred on the window it belongs to (its owner), and kept on the
// available area of the owner's screen.  A window without an owner on view
// (none, or one hidden or minimised) is centred on the primary screen.
//
// The owner is the window of the parent widget when there is one; otherwise
// the window the user works in now: the modal window on top, else the active
// window, else the program's main window when it is on view.
#pragma once

#include <QShowEvent>
#include <QWidget>

// The owner of `window` (a window about to open; null: one without a parent).
// Null when there is none on view.
QWidget* DialogOwner(const QWidget* window = nullptr);

// Moves `window` (a window being shown) to its place as said at the top.
void CentreOnOwner(QWidget* window);

// A window of Qt's own (message box, file dialog) that opens centred on its owner.
template <class Base> class OwnerCentred : public Base {
public:
    using Base::Base;

protected:
    void showEvent(QShowEvent* event) override
    {
        Base::showEvent(event);   // the window takes its size (and Qt's own place)
        if (!event->spontaneous())
            CentreOnOwner(this);
    }
};
