/*
 * Turns channel counts or user counts into the ordered IO points of a module. Initialising,
 * loading, cloning and property edits set the counts; XreConstructIOPointsFromDefinition then
 * turns them into place calls on a PointRebuild and ends with finish. The userDefinedIO flag picks
 * which set of counts drives the points and whether the user counts are loaded, saved and cloned.
 * The setters change a count but no points, so a rebuild has to follow them.
 */
#include "model/XModuleConnectivityComponent.h"

#include "foundation/XLog.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    constexpr const char* rebuildOperation = "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition";

    // The definition's direction codes.
    constexpr int definitionInput = 0;
    constexpr int definitionOutput = 1;
    constexpr int definitionInOut = 2;

    constexpr int numGroups = 4;

    // The default channel count: choices 2, 4, 8 give 2, and an empty list gives 0.
    int firstChoice (const juce::Array<int>& choices) noexcept
    {
        return choices.isEmpty() ? 0 : choices.getFirst();
    }

    juce::String userInputName (int kind)
    {
        return XObjectXML::XgetNumberedName (Attributes::userInputCountPrefix, kind);
    }

    juce::String userOutputName (int kind)
    {
        return XObjectXML::XgetNumberedName (Attributes::userOutputCountPrefix, kind);
    }
}

XModuleConnectivityComponent::XModuleConnectivityComponent() = default;

//==============================================================================
void XModuleConnectivityComponent::XobjectInitialize()
{
    userInputCounts.fill (0);
    userOutputCounts.fill (0);
    // Cleared here, so a subclass that wants user counts has to call setUserDefinedIO after this
    // method has run, not before.
    userDefinedIO = false;
    XConnectivityComponent::XobjectInitialize();

    auto* layout = dynamic_cast<XConnectivityObjectDefinition*> (XgetDefinition());
    // The cast gives null both for a missing definition and for one of another type. The channels
    // are then 0, which leaves groups 1 and 2 out of a later rebuild.
    inputChannels = layout != nullptr ? firstChoice (layout->XgetInputChannelChoices()) : 0;
    outputChannels = layout != nullptr ? firstChoice (layout->XgetOutputChannelChoices()) : 0;
}

void XModuleConnectivityComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    if (auto* module = dynamic_cast<XModuleConnectivityComponent*> (&target))
    {
        // Copied before the base copy at the end, because that one rebuilds the target's points
        // and has to find the new counts in place.
        module->inputChannels = inputChannels;
        module->outputChannels = outputChannels;
        module->userDefinedIO = userDefinedIO;

        // Without the flag the user counts drive nothing, so the target's own counts stay as they
        // are.
        if (userDefinedIO)
        {
            for (auto kind : userKinds)
            {
                module->userInputCounts[(size_t) kind] = userInputCounts[(size_t) kind];
                module->userOutputCounts[(size_t) kind] = userOutputCounts[(size_t) kind];
            }
        }
    }
    else
    {
        XUtility::XlogMessage (XUtility::XlogError, "XModuleConnectivityComponent::XobjectClone: Invalid object type!");
    }

    // Runs for a target of another type too: after the logged error it still gets the connectivity
    // part.
    XConnectivityComponent::XobjectClone (target, complete);
}

bool XModuleConnectivityComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadInteger;

    if (! XConnectivityComponent::XloadXMLAttribute (element))
        return false;

    inputChannels = XreadInteger (element, Attributes::numIn);
    outputChannels = XreadInteger (element, Attributes::numOut);

    // The flag is not read from the element, so it must be set before loading; otherwise the user
    // count attributes are passed over.
    if (userDefinedIO)
    {
        for (auto kind : userKinds)
        {
            userInputCounts[(size_t) kind] = XreadInteger (element, userInputName (kind));
            userOutputCounts[(size_t) kind] = XreadInteger (element, userOutputName (kind));
        }
    }

    return true;
}

bool XModuleConnectivityComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    if (! XConnectivityComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // Zeros are not written, so a round trip depends on an absent attribute being read back as 0.
    if (inputChannels != 0 && ! XObjectXML::XwriteAttribute (stream, Attributes::numIn, inputChannels))
        return false;

    if (outputChannels != 0 && ! XObjectXML::XwriteAttribute (stream, Attributes::numOut, outputChannels))
        return false;

    if (! userDefinedIO)
        return true;

    for (auto kind : userKinds)
    {
        const auto inputs = userInputCounts[(size_t) kind];
        const auto outputs = userOutputCounts[(size_t) kind];

        // With 3 inputs and 0 outputs for kind 6, just the input attribute of kind 6 is written. A
        // failed write ends the method at once, with the earlier attributes already in the stream.
        if (inputs > 0 && ! XObjectXML::XwriteNamedAttribute (stream, userInputName (kind), juce::String (inputs)))
            return false;

        if (outputs > 0 && ! XObjectXML::XwriteNamedAttribute (stream, userOutputName (kind), juce::String (outputs)))
            return false;
    }

    return true;
}

bool XModuleConnectivityComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XConnectivityComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // User counts, not channels, drive the points of a user-defined module, so the channel rows
    // are not filled.
    if (userDefinedIO)
        return true;

    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();
    auto* layout = dynamic_cast<XConnectivityObjectDefinition*> (XgetDefinition());

    // texts and values are either both null or both set, so one check covers the two. Without a
    // connectivity definition the row shows its count but gets no choices.
    const auto fillRow = [&] (int row, int channels, const juce::StringArray* texts, const juce::Array<int>* values)
    {
        table.XsetPropertyValue (row, readOnly, channels);

        if (texts != nullptr)
            if (auto* entry = table.XgetEntry (row))
                entry->XmergeChoices (*texts, *values);
    };

    fillRow (inputChannelsRow, inputChannels,
             layout != nullptr ? &layout->XgetInputChannelTexts() : nullptr,
             layout != nullptr ? &layout->XgetInputChannelChoices() : nullptr);
    fillRow (outputChannelsRow, outputChannels,
             layout != nullptr ? &layout->XgetOutputChannelTexts() : nullptr,
             layout != nullptr ? &layout->XgetOutputChannelChoices() : nullptr);
    return true;
}

bool XModuleConnectivityComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // True means that the base class has taken the row, so the channel rows are tried just for
    // numbers it does not handle.
    if (XConnectivityComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    if (propertyNumber == inputChannelsRow)
        inputChannels = (int) value;
    else if (propertyNumber == outputChannelsRow)
        outputChannels = (int) value;
    else
        return false;

    // The rebuild reads the count stored above, so it has to come after it. Its result is not
    // consulted: the count has changed either way, and the component is marked modified.
    XreConstructIOPointsFromDefinition();
    XsetModified (true);
    return true;
}

//==============================================================================
bool XModuleConnectivityComponent::XreConstructIOPointsFromDefinition()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* layout = dynamic_cast<XConnectivityObjectDefinition*> (XgetDefinition());

    // Checked before the PointRebuild is created, so that no rebuild starts without a definition.
    // This holds for a user-defined module too, although its counts come from elsewhere.
    if (layout == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (rebuildOperation) + ": no defintion found!");
        return false;
    }

    PointRebuild rebuild (*this, rebuildOperation);

    if (userDefinedIO)
        placeUserDefinedPoints (rebuild);
    else
        placeDefinitionPoints (rebuild, *layout);

    // Has to come after the last place and leaveOut call of whichever branch ran.
    rebuild.finish();
    return true;
}

// Goes through userKinds in order, inputs before outputs within a kind. Fullness is tested per
// direction, so a full input list ends the inputs of a kind while its outputs still go in. The
// points get an empty label, group 0 and repetition 0.
void XModuleConnectivityComponent::placeUserDefinedPoints (PointRebuild& rebuild) const
{
    const auto placeAll = [&rebuild] (int kind, int direction, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (rebuild.isFull (direction))
            {
                // Reports the rest in one step instead of looping on: with count 10 and the list
                // full at i = 4, it passes 6. A very large count therefore costs no extra time.
                rebuild.leaveOut (count - i);
                return;
            }

            rebuild.place (kind, direction, {}, 0, 0);
        }
    };

    for (auto kind : userKinds)
    {
        placeAll (kind, XIO::input, userInputCounts[(size_t) kind]);
        placeAll (kind, XIO::output, userOutputCounts[(size_t) kind]);
    }
}

// Places points by group, then repetition, kind, direction and number. That nesting decides where
// a point lands in its list, so changing it would move points that are meant to keep their place,
// and their links, across a rebuild. The definition's direction codes are translated through the
// table and never passed to place directly.
void XModuleConnectivityComponent::placeDefinitionPoints (PointRebuild& rebuild,
                                                          const XConnectivityObjectDefinition& layout)
{
    // Definition directions in the order the points are placed, with the point direction of each.
    constexpr std::pair<int, int> directions[] =
    {
        { definitionInput, XIO::input }, { definitionInOut, XIO::inOut }, { definitionOutput, XIO::output }
    };

    for (int group = 0; group < numGroups; ++group)
    {
        // Groups 0 and 3 run once. A channel count of 0 or below skips its group altogether.
        const int repeats = group == 1 ? inputChannels : group == 2 ? outputChannels : 1;

        if (repeats >= 1 && layout.XisGroupUsed (group))
        {
            // The points one repetition asks for, per list: once both lists
            // are full the remaining repetitions are only counted.
            juce::int64 inputsPerRepeat = 0;
            juce::int64 outputsPerRepeat = 0;

            for (int kind = 0; kind < XIO::numPointTypes; ++kind)
            {
                if (! layout.XisIOTypeUsed (kind))
                    continue;

                // In-out points are added to the inputs because they are held against the limit of
                // the input list below.
                inputsPerRepeat += layout.XgetIOCount (group, kind, definitionInput)
                                 + layout.XgetIOCount (group, kind, definitionInOut);
                outputsPerRepeat += layout.XgetIOCount (group, kind, definitionOutput);
            }

            for (int repeat = 0; repeat < repeats; ++repeat)
            {
                // A list also counts as blocked when a repetition adds nothing to it. Otherwise an
                // output list that no repetition fills would keep the loop running to the end
                // after the inputs are full.
                const bool inputsBlocked = inputsPerRepeat == 0 || rebuild.isFull (XIO::input);
                const bool outputsBlocked = outputsPerRepeat == 0 || rebuild.isFull (XIO::output);

                if (inputsBlocked && outputsBlocked)
                {
                    // Example: 300 repetitions of one input and no output, starting from an empty
                    // list that takes 256 points, stop at repeat 256 and report 44 * 1 points. The
                    // cast comes first so that the whole product is computed in 64 bits.
                    rebuild.leaveOut ((juce::int64) (repeats - repeat) * (inputsPerRepeat + outputsPerRepeat));
                    break;
                }

                for (int kind = 0; kind < XIO::numPointTypes; ++kind)
                {
                    if (! layout.XisIOTypeUsed (kind))
                        continue;

                    for (const auto& [definitionDirection, direction] : directions)
                    {
                        const int count = layout.XgetIOCount (group, kind, definitionDirection);

                        for (int n = 0; n < count; ++n)
                        {
                            auto label = layout.XgetIOLabel (group, kind, definitionDirection, n);

                            // The label gets a channel number, counted from 1, when there are
                            // several repetitions: "In" becomes "In 1", "In 2", "In 3" for three
                            // channels but stays "In" for one. Going from one channel to two thus
                            // also changes the first label. The repetition passed to place counts
                            // from 0.
                            if (repeats >= 2)
                                label << " " << (repeat + 1);

                            rebuild.place (kind, direction, label, group, repeat);
                        }
                    }
                }
            }
        }

        // So far just group 0 has been placed, so the counts tell where the channel points begin:
        // 2 inputs and 1 output give offsets 2 and 1. This also runs when group 0 is unused, so
        // that old offsets are replaced by 0.
        if (group == 0)
            setChannelOffsets (rebuild.getInputsPlaced(), rebuild.getOutputsPlaced());
    }
}

//==============================================================================
int XModuleConnectivityComponent::getUserInputCount (int kind) const noexcept
{
    // The range check protects the array index: -1 and XIO::numPointTypes both give 0. Kinds
    // outside userKinds can be read and set as well, but placing, loading, saving and cloning pass
    // over them.
    return juce::isPositiveAndBelow (kind, XIO::numPointTypes) ? userInputCounts[(size_t) kind] : 0;
}

int XModuleConnectivityComponent::getUserOutputCount (int kind) const noexcept
{
    return juce::isPositiveAndBelow (kind, XIO::numPointTypes) ? userOutputCounts[(size_t) kind] : 0;
}

// Stores the count as given; 0 or a negative count places no points and is not saved.
void XModuleConnectivityComponent::setUserInputCount (int kind, int count) noexcept
{
    if (juce::isPositiveAndBelow (kind, XIO::numPointTypes))
        userInputCounts[(size_t) kind] = count;
}

void XModuleConnectivityComponent::setUserOutputCount (int kind, int count) noexcept
{
    if (juce::isPositiveAndBelow (kind, XIO::numPointTypes))
        userOutputCounts[(size_t) kind] = count;
}
