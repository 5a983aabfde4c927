#pragma once

#include "gui/canvas/XGUILink.h"

#include <memory>

/**
    A cable of the system view: the cable of its kind's colour (dark blue,
    0xFF2020A0), or of the colour its model link names (CABLE_COLOR, a
    colour name; an unknown name is transparent), orange while selected and
    red while it lies on a refused loop.

    Its label, on the editor's canvas beside the cable's start, shows the
    cable's type and identifier ("CAT5 ID:12", "ID:12" or "CAT5"); no text,
    no label. It sits 9 pixels high at the start's height, 3 pixels right of
    the start, or left of it when the cable's first bend lies left of the
    start (never left of 0), and is 5 pixels per character plus 8 wide.
    The cable owns the label. Message thread only; without an editor the
    label is not shown (logged).
*/
class XGUISystemLink : public XGUILink
{
public:
    explicit XGUISystemLink (XComponent* dataModel, juce::Colour kindColour = juce::Colour (0xFF2020A0));

    /** Takes the label off the canvas. */
    ~XGUISystemLink() override;

    /** The cable's reading, then the label text and the colour from a system link. */
    void XobtainDataFromModel() override;

    /** Orange while selected, else the colour in use. */
    void XsetSelected (bool shouldBeSelected) override;

    /** Red while on, else the colour in use. */
    void XsetLoopHighlight (bool on) override;

    /** The cable's path, then the label. */
    void XupdatePathPosition() override;

    juce::Colour getColourInUse() const noexcept        { return colourInUse; }
    const juce::String& getLabelText() const noexcept   { return labelText; }

    /** The label on the canvas, or null while there is no text. */
    juce::Label* getLabel() const noexcept              { return label.get(); }

private:
    void updateCableLabel();
    void removeLabel();

    juce::Colour kindColour;
    juce::Colour colourInUse;
    juce::String labelText;
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUISystemLink)
};

/** A network cable of the system view: dark grey (0xFF202020) by default. */
class XGUISystemNetworkLink final : public XGUISystemLink
{
public:
    explicit XGUISystemNetworkLink (XComponent* dataModel);
};
