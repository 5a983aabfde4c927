#pragma once

#include "containers/XControlPanelContainer.h"

class ExpandableControlRole;
class XComponent;
class XExpandableComponent;

/**
    The parameter screen of a multi-channel DSP module or control-logic block,
    drawn once for one channel and loaded from an embedded layout ("EXPANABLE_PANEL").
    Expanding it for a module repeats every element marked per input, output
    or band once per channel, in a grid, and binds each control copy to its own
    channel (or auxiliary index) of the module's parameter. Expanding again
    with other counts removes the earlier copies first; with the same counts
    and labels it changes nothing.

    Copies are made through the factory and added with undo; their
    expanded-copy mark is not saved, so a panel saved with copies reloads them
    as templates. The last counts, labels and modules are not saved: a loaded
    panel expands again on its first use.

    Controls are reached as ExpandableControlRole, label drawings as
    ExpandableLabelRole. The modules are not owned; the caller keeps them
    alive while the panel is shown.

    Owned by the editor that shows it; message thread only. Failures are log
    lines; the expansion itself always answers true.
*/
class XExpandableControlPanelContainer : public XControlPanelContainer
{
public:
    XExpandableControlPanelContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** Loads the panel from the "EXPANABLE_PANEL" element of the resource's
        document; false, logged, when the resource is no XML or lacks it. */
    bool XloadContainerXMLFromResource (const juce::String& resourceName) override;

    //==============================================================================
    /** Repeats the per-channel elements for NI inputs, NO outputs and NB bands;
        D is the module's first channel, MI and MO its real channel counts
        (positions beyond them cannot be operated online; 0 or less for no
        limit). Sizes the panel to its children plus 10. Always true. */
    bool XexpandMultiChannelControlElements (int inputCount, int outputCount, int bandCount, juce::uint8 channelOffset,
                                             const juce::StringArray* inputLabels,
                                             const juce::StringArray* outputLabels,
                                             int maxInputs, int maxOutputs,
                                             const juce::Array<XComponent*>& modules);

    /** Marks every module of the last expansion modified. */
    void XsetModulesModified();

    /** The first module whose definition name is the name, with its device
        component ID and component ID; null and both 0 when none is. */
    XComponent* XfindModuleForControl (const juce::String& ownerName, juce::uint16& foundDeviceID,
                                       juce::uint16& foundComponentID) const;

    /** Store copies; a null list stores an empty one. */
    void XsetInputLabels (const juce::StringArray* labels);
    void XsetOutputLabels (const juce::StringArray* labels);

    /** Equal when both have the same texts in order; null equals empty. */
    bool XhasSameInputLabels (const juce::StringArray* labels) const;
    bool XhasSameOutputLabels (const juce::StringArray* labels) const;

    const juce::Array<XComponent*>& getModules() const noexcept   { return modules; }

private:
    struct Expansion;
    struct Grid;

    /** The module a control is bound to, its IDs and its DSP type. */
    struct BindingTarget
    {
        XComponent* module = nullptr;
        juce::uint16 deviceComponentID = 0;
        juce::uint16 componentID = 0;
        int dspType = 0;
    };

    void removeExpandedCopies();
    void expandElement (XBaseObject& child, const Expansion& expansion);
    BindingTarget findBindingTarget (const ExpandableControlRole& control) const;
    static void applyDynamicRange (XExpandableComponent& element, ExpandableControlRole* control, const Expansion& e);
    static std::unique_ptr<XBaseObject> makeCopy (const XBaseObject& original);
    static void bindChannel (ExpandableControlRole& control, const Grid& grid, int i, int j, juce::uint8 channelOffset);
    void fitToChildren();

    int lastInputCount = -1;
    int lastOutputCount = -1;
    int lastBandCount = -1;
    juce::StringArray lastInputLabels;
    juce::StringArray lastOutputLabels;
    juce::Array<XComponent*> modules;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XExpandableControlPanelContainer)
};
