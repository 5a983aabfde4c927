#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told about every value a property input box takes from the user. */
class XPropertyInputBoxListener
{
public:
    virtual ~XPropertyInputBoxListener() = default;

    /** The user gave the box's property a new value (message thread). The
        value's type is the box kind's: a string, an int, an int64 or a bool. */
    virtual void XpropertyDataChangedHandler (int propertyID, const juce::var& value) = 0;
};

//==============================================================================
/**
    A small editor for one property value: it owns one framework widget, which
    its owner adds to its own component (XgetComponent) and places through the
    box, shows the value its owner sets, and reports every value the user gives
    it, with the property identifier, to its listeners.

    When the box edits a property of several objects whose values differ
    (XsetMultiSelection (true, false)) it is undetermined and shows "<-->";
    the value setters of every kind look at the flags, so an owner sets them
    first. An undetermined box reports a value the user picks even when it
    equals the last one.

    The owner keeps the box and reuses it for row after row. Listeners are not
    owned and must be removed before they die. Message thread only.
*/
class XPropertyInputBox
{
public:
    /** The value every kind shows while several objects differ, and the id of
        its combo item. */
    static inline const juce::String undeterminedText { "<-->" };
    static constexpr int undeterminedItemID = (int) 0x80000001;

    /** Backgrounds of enabled and disabled boxes. */
    static inline const juce::Colour enabledBackground { 0xffededed };
    static inline const juce::Colour disabledBackground { 0xff9a9a9a };

    virtual ~XPropertyInputBox() = default;

    //==============================================================================
    /** These four store what they are given and apply it to the box's component. */
    virtual void XsetVisible (bool shouldBeVisible);
    virtual void XsetBounds (int x, int y, int width, int height);
    virtual void XsetSize (int width, int height);
    virtual void XsetPosition (int x, int y);

    /** Enables the box for the user; most kinds grey their background when disabled. */
    virtual void XsetEnabled (bool shouldBeEnabled) = 0;

    /** The component that shows the box; it lives as long as the box. */
    virtual juce::Component* XgetComponent() = 0;

    /** Shows "<-->" (or the kind's way of showing no single value). */
    virtual void XshowUndetermined() = 0;

    //==============================================================================
    void XsetPropertyID (int newPropertyID) noexcept   { propertyID = newPropertyID; }
    int XgetPropertyID() const noexcept                { return propertyID; }

    /** Whether the box edits several objects, and whether they hold the same value. */
    void XsetMultiSelection (bool editsSeveral, bool valuesIdentical) noexcept;

    /** True while several objects with different values are edited. */
    bool XisUndetermined() const noexcept              { return several && ! identical; }

    /** Adds a listener at the end; null and one already added are ignored. */
    void XaddListener (XPropertyInputBoxListener* listener);

    /** Removes the listener. */
    void XremoveListener (XPropertyInputBoxListener* listener);

    /** Tells every listener the property identifier and the value, the last
        added first; a listener may remove itself while it is told. */
    void XnotifyPropertyDataChanged (const juce::var& value);

private:
    int propertyID = -1;
    bool several = false;
    bool identical = true;
    bool visible = false;
    juce::Rectangle<int> bounds;
    juce::Array<XPropertyInputBoxListener*> listeners;
};
