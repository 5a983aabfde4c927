#pragma once

#include "model/XObjectDefinition.h"

#include <array>
#include <unordered_map>

/**
    The common base of every definition whose objects have connection points
    (modules, compact devices, IO boards, system components, containers, wall
    panels): the IO layout read from the definition's IO elements.

    A point kind is a group (0 own points, 1 input group, 2 output group, 3 card
    points), an IO type (0 to 19, the IO point kinds) and a direction (0 IN,
    1 OUT, 2 INOUT). For each kind the definition holds the point count and the
    default label of each point; besides that the input and output channel
    counts a user may choose (with their decimal texts), the input/output
    offset, whether "Propagate Label" is offered, and which groups, IO types and
    directions have at least one point.

    Read from each IO child: SUPPORT_PROPAGATE (true unless exactly "FALSE"),
    INPUTOUTPUT_OFFSET, the point counts "G_g_T_t_IN/OUT/INOUT" with their labels
    (the count's name, "_" and the point number), and the channel choices
    IN_1_TO_64, IN_2_TO_64, IN_n, OUT_1_TO_64 and OUT_n. A point kind given twice
    (in two IO children) logs "XConnectivityObjectDefinition->XloadXML:
    Duplicate IO dimension data for :" with the count's name and ". Skipping!"
    at level 1 and keeps the first. A count above
    XDefinitionAttributes::maxPointCount logs "XConnectivityObjectDefinition->
    XloadXML: IO dimension count out of range for :" with the count's name and
    ". Skipping!" at level 1 and is left out with its labels.

    Same ownership and threading as every definition (XObjectDefinition).
*/
class XConnectivityObjectDefinition : public XDragableDefinition
{
public:
    XConnectivityObjectDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    //==============================================================================
    /** The point count of a kind; 0 when absent or when a number is out of range. */
    int XgetIOCount (int group, int ioType, int direction) const;

    /** The default label of point pointIndex of a kind; empty when it has none. */
    juce::String XgetIOLabel (int group, int ioType, int direction, int pointIndex) const;

    /** Whether any point kind of the group, IO type or direction has points;
        false for numbers out of range. */
    bool XisGroupUsed (int group) const noexcept;
    bool XisIOTypeUsed (int ioType) const noexcept;
    bool XisDirectionUsed (int direction) const noexcept;

    /** The channel counts a user may choose, in the order they were read, and
        the same numbers as decimal texts for selection widgets. */
    const juce::Array<int>& XgetInputChannelChoices() const noexcept     { return inputChoices; }
    const juce::Array<int>& XgetOutputChannelChoices() const noexcept    { return outputChoices; }
    const juce::StringArray& XgetInputChannelTexts() const noexcept      { return inputTexts; }
    const juce::StringArray& XgetOutputChannelTexts() const noexcept     { return outputTexts; }

    int XgetInputOutputOffset() const noexcept                           { return inputOutputOffset; }
    bool XsupportsLabelPropagation() const noexcept                      { return supportsPropagation; }

private:
    void xloadIOElement (const DefinitionElement& io);
    static juce::int64 xgetLabelKey (int dimensionKey, int pointIndex) noexcept;

    int inputOutputOffset = 0;
    bool supportsPropagation = true;
    std::unordered_map<int, int> pointCounts;
    std::unordered_map<juce::int64, juce::String> pointLabels;
    juce::Array<int> inputChoices;
    juce::Array<int> outputChoices;
    juce::StringArray inputTexts;
    juce::StringArray outputTexts;
    std::array<bool, 4> groupsUsed {};
    std::array<bool, 20> ioTypesUsed {};
    std::array<bool, 3> directionsUsed {};
};

//==============================================================================
/** The definition of a panel control (dial, slider, button, meter and the
    like), in the libraries of own, 3rd party and generic controls: adds the
    control's template name (TEMPLATE) and whether it is meant for rack-family
    devices only (DRAVIK_ONLY). */
class XControlDefinition final : public XDragableDefinition
{
public:
    XControlDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    const juce::String& XgetTemplateName() const noexcept   { return templateName; }
    bool XisDravikOnly() const noexcept                     { return dravikOnly; }

private:
    juce::String templateName;
    bool dravikOnly = false;
};

/** The definition of a container (schematics, panels, presets, schedules):
    the connectivity data and nothing more. */
class XContainerDefinition final : public XConnectivityObjectDefinition
{
public:
    XContainerDefinition() = default;
};

/** The definition of a wall panel: the connectivity data and the panel's size
    (WIDTH, HEIGHT; 0 when absent). */
class XMiniPanelDefinition final : public XConnectivityObjectDefinition
{
public:
    XMiniPanelDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    int XgetWidth() const noexcept                          { return width; }
    int XgetHeight() const noexcept                         { return height; }

private:
    int width = 0;
    int height = 0;
};

/** The definition of a system-view component (speakers, amplifiers, players,
    microphones and the like): the connectivity data unchanged. The system view
    and the component library recognise these definitions by their class. */
class XSystemComponentDefinition final : public XConnectivityObjectDefinition
{
public:
    XSystemComponentDefinition() = default;
};
