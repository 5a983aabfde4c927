#pragma once

#include "model/XConnectivityComponent.h"
#include "model/XIO.h"

#include <array>

class XConnectivityObjectDefinition;

/**
    A connectivity component whose IO points follow from its definition
    (XConnectivityObjectDefinition) and a chosen number of input and output
    channels: DSP and control-logic modules, system components and the
    console device. The definition says, per group, IO kind and direction, how
    many points there are and what they are called; group 0 is built once,
    group 1 once per input channel, group 2 once per output channel, group 3
    once more. A user-defined module (a control-logic class sets the flag)
    instead takes its point counts per kind from the user, for the kinds 0, 1,
    6, 17, 18 and 19.

    The rebuild (XreConstructIOPointsFromDefinition) edits the point lists in
    place, so that a point that stays where it was keeps its links: lowering
    the channels drops only the points of the channels that go. Each list
    takes at most 256 points; what a definition, a file or a property asks for
    beyond that is left out with a log line.

    Saved (after the connectivity attributes): NUM_IN and NUM_OUT when not 0,
    and on a user-defined module U_IN_t and U_OUT_t of the six user kinds when
    above 0. Property rows 10 and 11 choose the channels.

    Owned by its container; message thread only. Failures are logged at
    XlogError and answered with false.
*/
class XModuleConnectivityComponent : public XConnectivityComponent
{
public:
    /** The IO kind codes that a user-defined module counts, in their order. */
    static constexpr std::array<int, 6> userKinds { 0, 1, 6, 17, 18, 19 };

    /** Property rows: input channels and output channels. */
    static constexpr int inputChannelsRow = 10;
    static constexpr int outputChannelsRow = 11;

    XModuleConnectivityComponent();

    //==============================================================================
    /** User counts 0 and not user-defined; the connectivity reset; then the
        channels are the first allowed input and output channel counts of the
        definition (0 without a connectivity definition or choice). No points
        are built. */
    void XobjectInitialize() override;

    /** Channels, the user-defined flag and (when set) the user counts go to a
        module target (another target is logged); then the connectivity copy,
        which rebuilds the target's points. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The connectivity attributes, NUM_IN, NUM_OUT and, on a user-defined
        module, U_IN_t and U_OUT_t of the six user kinds (others are ignored). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The named rows; then, unless user-defined, rows 10 and 11 with the
        channel counts and the definition's choices, read-only unless both
        permissions are given and the component is editable. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The named rows first; rows 10 and 11 set the channels, rebuild the
        points and mark the component modified (true). Other rows: false. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** Rebuilds both point lists from the user counts or from the definition
        and the channels; false, logged ("no defintion found!"), without a
        connectivity definition. Message thread. */
    bool XreConstructIOPointsFromDefinition() override;

    //==============================================================================
    int getInputChannels() const noexcept                 { return inputChannels; }
    int getOutputChannels() const noexcept                { return outputChannels; }
    bool isUserDefinedIO() const noexcept                 { return userDefinedIO; }

    /** The user counts of an IO kind code; 0 outside 0 to 19. */
    int getUserInputCount (int kind) const noexcept;
    int getUserOutputCount (int kind) const noexcept;

protected:
    /** Sets the input channel count (NUM_IN) without rebuilding: for card
        modules, whose points per card are their channels. */
    void setInputChannels (int count) noexcept            { inputChannels = count; }

    /** For the user-defined control-logic module, after its initialisation. */
    void setUserDefinedIO (bool isUserDefined) noexcept   { userDefinedIO = isUserDefined; }

    /** Sets a user count of an IO kind code; nothing outside 0 to 19. */
    void setUserInputCount (int kind, int count) noexcept;
    void setUserOutputCount (int kind, int count) noexcept;

private:
    void placeUserDefinedPoints (PointRebuild& rebuild) const;
    void placeDefinitionPoints (PointRebuild& rebuild, const XConnectivityObjectDefinition& layout);

    int inputChannels = 0;
    int outputChannels = 0;
    std::array<int, XIO::numPointTypes> userInputCounts {};
    std::array<int, XIO::numPointTypes> userOutputCounts {};
    bool userDefinedIO = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XModuleConnectivityComponent)
};
