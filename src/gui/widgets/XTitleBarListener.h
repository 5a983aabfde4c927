#pragma once

/**
    Told what happens on a title bar: presses and drags of the bar, clicks of
    its buttons, picks in the project bar's preset list and zoom changes. The
    bar's owner (a panel) moves, closes or zooms itself in answer; the bar
    does nothing itself.

    Listeners are not owned by the bar and must leave it before they die.
    Every call comes on the message thread.
*/
class XTitleBarListener
{
public:
    virtual ~XTitleBarListener() = default;

    /** The left button went down on the bar (after XtitleBarClicked). */
    virtual void XtitleBarDragStarted() = 0;

    /** The left button was released. */
    virtual void XtitleBarDragEnded() = 0;

    /** The mouse moved with the left button down: dx and dy are its offset
        from where the button went down, rounded to whole pixels. */
    virtual void XtitleBarDragged (int dx, int dy) = 0;

    /** The left button went down on the bar; the bar has made itself active. */
    virtual void XtitleBarClicked() = 0;

    /** A button of the bar was clicked; buttonIndex is the index it was
        shown with (XTitleBar::ButtonIndex, or the project bar's own). */
    virtual void XtitleButtonActionHandler (int buttonIndex) = 0;

    /** An item of the project bar's preset list was picked: a preset number
        1-200, or 201 for the first item. Only the project bar calls it. */
    virtual void XtitleComboBoxActionHandler (int itemId) = 0;

    /** The zoom slider's value changed (0.3 to 1.0). */
    virtual void XtitleBarZoomChanged (double zoom) = 0;
};
