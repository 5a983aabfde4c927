#pragma once

#include "gui/canvas/XGUIConnectivityComponent.h"

/**
    The block of a control-logic module: a grey body (IO blocks translucent
    green, feedback blocks light blue) with its pins. In an editable display
    its menu offers "Copy" and "Delete", which go to the listeners (the
    editor). Message thread only.
*/
class XGUICTLModuleComponent : public XGUIModuleConnectivityComponent
{
public:
    enum PopupItem { deleteItem = 40, copyItem = 41 };

    explicit XGUICTLModuleComponent (XComponent* dataModel);

    /** The connectivity initialisation; white labels, black border, grey body. */
    void XobjectInitialize() override;

    /** The body colour of the model's kind, then the connectivity paint. */
    void paint (juce::Graphics& g) override;

    /** Copy and delete, only while editable; true. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

    virtual bool XcanDelete() const     { return true; }
    virtual bool XcanCopy() const       { return true; }
};

/**
    The block of a control-logic IO module (a logic, numeric or binary value
    the panels and devices exchange with the schematic): its kind ("Logic",
    "Numeric", "Binary") at the top and the description of its binding below,
    in at most three lines. It is bigger than the other blocks and may be
    deleted but not copied.
*/
class XGUICTLIOModuleComponent : public XGUICTLModuleComponent
{
public:
    explicit XGUICTLIOModuleComponent (XComponent* dataModel);

    void paint (juce::Graphics& g) override;

    bool XcanCopy() const override      { return false; }

    /** The kind word of the model's class; empty for other classes. */
    juce::String getKindText() const;

    /** The model's description; empty when it has none. */
    juce::String getDescriptionText() const;
};

/** The block of a feedback module: a grey bar down its middle marks the
    return path that lets a signal loop through it. */
class XGUICTLFeedbackModuleComponent : public XGUICTLModuleComponent
{
public:
    using XGUICTLModuleComponent::XGUICTLModuleComponent;

    void paint (juce::Graphics& g) override;
};
