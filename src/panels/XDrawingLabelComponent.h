#pragma once

#include "model/ExpandablePanelRoles.h"
#include "panels/XDrawingComponent.h"

/**
    A text label on a panel or on the system view (type identifiers 112100
    and 70010; 60 x 20 by default; panels and both schematics).

    Its text can be made per channel: the multi-channel expansion of panel
    templates gives every copy it makes the channel's indexes and names, and
    the label turns its dynamic text ("#i", "#o", "#f", "#GEQFrequency") into
    its label text.

    Saved: LABEL_TEXT and DYNAMIC_LABEL_TEXT when not empty (entity-encoded).
    Older files kept the label text in NAME, which is read when LABEL_TEXT is
    empty. Property row 33 is the label text.

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the label's own.
*/
class XDrawingLabelComponent : public XDrawingComponent,
                               public ExpandableLabelRole
{
public:
    XDrawingLabelComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** A rounded box in the object and border colours with the text centred
        in it in the text colour, at half the font size. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    /** Makes the label text from the dynamic text for one channel. Each
        placeholder is looked for (case-sensitively) in the dynamic text
        itself, its first occurrence replaced, and the last one that applies
        decides: "#i" gives the input name when the list has a non-empty one
        at the input index, else input index + 1; "#o" the same for outputs;
        "#f" output index + 1; a dynamic text of exactly "#GEQFrequency" the
        third-octave frequency of the band (band counts 10, 15 and 31; any
        other count, or a band past the 31 frequencies, gives "20"). When one
        applied, a change message is posted. An empty dynamic text does
        nothing. The name lists may be null. */
    void XupdateDynamicLabelText (int bandCount, int inputIndex, int outputIndex,
                                  const juce::StringArray* inputNames, const juce::StringArray* outputNames);

    /** A multi-channel panel's expansion fills the text for each copy. */
    void fillChannelLabel (int bandCount, int inputIndex, int outputIndex,
                           const juce::StringArray* inputLabels, const juce::StringArray* outputLabels) override
    {
        XupdateDynamicLabelText (bandCount, inputIndex, outputIndex, inputLabels, outputLabels);
    }

    const juce::String& getLabelText() const noexcept          { return labelText; }
    const juce::String& getDynamicLabelText() const noexcept   { return dynamicLabelText; }

private:
    juce::String labelText;
    juce::String dynamicLabelText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingLabelComponent)
};
