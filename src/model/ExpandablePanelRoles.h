#pragma once

#include <juce_core/juce_core.h>

class XComponent;

/**
    What the expansion of a multi-channel control panel asks of a panel
    control, whose classes sit above the container library: the panel control
    base implements it, and the panel reaches its controls as this role.

    The module passed in is one of the DSP modules (or control-logic blocks)
    the panel was expanded for, or null when none was found.

    Message thread only. Nothing here fails; a control without a bound
    parameter ignores what concerns the parameter.
*/
class ExpandableControlRole
{
public:
    virtual ~ExpandableControlRole() = default;

    /** How many DSP parameters the control is bound to. */
    virtual int getBoundParameterCount() const = 0;

    /** The owner (module definition) name of the first bound parameter; empty without one. */
    virtual juce::String getFirstParameterOwnerName() const = 0;

    /** The DSP type of the module, 0 when it is null or has none. */
    virtual int getModuleDSPType (XComponent* module) const = 0;

    /** Gives the bound parameters of the control's own device the DSP type. */
    virtual void setBoundParameterDSPType (int dspType) = 0;

    /** The maximum of the first bound parameter's definition; false when there is none. */
    virtual bool getParameterDefinitionMaximum (int& maximum) const = 0;

    /** The largest value the control offers. */
    virtual void setControlMaximum (int maximum) = 0;

    /** USE_AUX: copies address the auxiliary index rather than the channel. */
    virtual bool usesAuxIndex() const = 0;

    /** ONLINE_DISABLE: the control stays visible but cannot be operated online. */
    virtual void setChannelOnlineDisabled (bool isDisabled) = 0;

    /** Re-targets every bound parameter at the module and its device. */
    virtual void setBoundParameterOwner (juce::uint16 moduleComponentID, juce::uint16 deviceComponentID) = 0;

    /** Channel or auxiliary index of the single bound parameter, each followed
        by a new unique key; a control bound to several logs and changes nothing. */
    virtual void setBoundParameterChannel (juce::uint8 channel) = 0;
    virtual void setBoundParameterAux (juce::uint8 aux) = 0;

    /** The DSP type of the first bound parameter when it is a parameter of a
        project device (source kind 1); -1 otherwise. */
    virtual int getOwnDeviceParameterDSPType() const = 0;

    /** The channel of the first bound parameter; 0xFF without one. */
    virtual int getBoundParameterChannel() const = 0;

    /** Rebuilds the table of the bound parameters' keys. */
    virtual void rebuildParameterKeys() = 0;

    /** A graph control takes the band count; other controls ignore it. */
    virtual void setExpandedBandCount (int bandCount) { juce::ignoreUnused (bandCount); }

    /** Releases the control's DSP proxies, connects it to the module's device,
        refreshes its value and tells its listeners. */
    virtual void rebindToModule (XComponent* module) = 0;
};

/**
    A label drawing whose text follows the channel it was copied for: the
    label drawing implements it. Message thread only.
*/
class ExpandableLabelRole
{
public:
    virtual ~ExpandableLabelRole() = default;

    /** Fills the label text from the label's template for the channel (the
        band count, the input and output indexes and their labels, either may be null). */
    virtual void fillChannelLabel (int bandCount, int inputIndex, int outputIndex,
                                   const juce::StringArray* inputLabels, const juce::StringArray* outputLabels) = 0;
};
