#pragma once

#include "model/XObjectXMLNames.h"

#include <juce_core/juce_core.h>

#include <array>

/**
    What a graph control draws for one graph kind: the DSP module whose
    parameters it shows (component id and definition name) and the indexes of
    those parameters (gain, frequency, bandwidth, slope, angle, bypass, filter
    type), the fixed indexes the kind implies and the number of bands.

    A control keeps up to ten of these, one per graph type 0 to 9, in the slot
    of that type. Saved as an empty GRAPH_CONTROL element: GRAPH_TYPE,
    GRAPH_MODULE_ID, GRAPH_MODULE_DEF_NAME, the parameter indexes that are not
    negative, GRAPH_NUM_BAND when not 0; the fixed indexes are not saved.

    Owned by its control; message thread. Reading never fails; writers answer
    false at the first refused write.
*/
class XControlGraphItem
{
public:
    /** The graph types, and so the slots of a control. */
    static constexpr int numGraphTypes = 10;

    XControlGraphItem() = default;

    /** Reads the record from a GRAPH_CONTROL element or, in the older form,
        from the control's own element. A GRAPH_TYPE of 0 to 9 sets the type
        and reads the parameters the type has; any other keeps the type set
        before the call and reads that type's older attributes. Always true. */
    bool XloadGraphItem (const juce::XmlElement& element);

    /** The attributes, each as a blank, the name and the quoted value. */
    bool XsaveGraphItemAttributes (juce::OutputStream& stream) const;

    /** The whole element: a line feed, the start tag, ">", a line feed and the end tag. */
    bool XsaveGraphItem (juce::OutputStream& stream) const;

    /** Copies every field of the source; nothing for a null source. */
    void XcopyGraphItem (const XControlGraphItem* source);

    //==============================================================================
    /** The parameter fields, in the order of the capability table. */
    enum Parameter
    {
        gain,
        frequency,
        band,
        slope,
        angle,
        bypass,
        filterType,
        numParameters
    };

    static constexpr int numFixedIndexes = 5;

    /** Whether items of a graph type (0 to 9) have a parameter; false for other types. */
    static bool hasParameter (int type, Parameter parameter) noexcept;

    int graphType = 0;
    juce::uint16 moduleComponentID = 0;
    juce::String moduleDefinitionName;
    std::array<juce::int16, numParameters> parameters { -1, -1, -1, -1, -1, -1, -1 };
    std::array<juce::int16, numFixedIndexes> fixedIndexes { -1, -1, -1, -1, -1 };
    juce::uint8 numBands = 0;

private:
    void readParameter (const juce::XmlElement& element, Parameter parameter, const XObjectXMLKey& key);
    void readOlderForm (const juce::XmlElement& element);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlGraphItem)
};
