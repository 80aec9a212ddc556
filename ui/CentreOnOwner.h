// Where a modal window opens, as the framework places its dialogs and message
// boxes: centred on the window it belongs to (its owner), and kept on the
// available area of the owner's screen.  A window without an owner on view
// (none, or one hidden or minimised) is centred on the primary screen.
//
// The owner is the window of the parent widget when there is one; otherwise
// the window the user works in now: the modal window on top, else the active
// window, else the program's main window when it is on view.
//
// A window is placed by its frame (title bar and border), as the user sees it.
// Until the window manager has framed a window its frame is taken to be as
// wide as its owner's; once the window is first on view it is put again by its
// true frame.  A window that keeps a place of its own goes there by the same
// means (PlaceByFrame).
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QShowEvent>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

// Where a window goes for a frame of the size given: the frame's top left
// corner (none: it stays where it is).
using FramePlace = std::function<std::optional<QPoint>(const QSize& frame)>;

// Moves `window` (a window being shown) to where `where` says for its frame.
void PlaceByFrame(QWidget* window, FramePlace where);

// The frame of `window` as the user sees it: the frame the window system has,
// or, for a window put by PlaceByFrame that is not on view yet, the frame it
// was put in.
QRect WindowFrame(const QWidget* window);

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
