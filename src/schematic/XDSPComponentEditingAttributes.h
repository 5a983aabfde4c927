#pragma once

#include "model/XComponentEditingAttributes.h"

/**
    The editing record of a DSP module (type 231002): beside the window
    values of every editing record, the settings of the module's response
    graph in the editor: graph maximum and minimum (40.0 and -40.0) and
    whether magnitude and phase are shown (0).

    Saved (after the record's attributes) as GRAPH_MAX, GARPH_MIN (so spelt
    in files), GRAPH_SHOW_MAG and GRAPH_SHOW_PHASE, each only when it differs
    from its default. Cloning copies none of the four.

    Owned by its module; message thread. Writes stop at the first refused one
    with false.
*/
class XDSPComponentEditingAttributes final : public XComponentEditingAttributes
{
public:
    static constexpr int typeID = 231002;
    static constexpr double defaultGraphMaximum = 40.0;
    static constexpr double defaultGraphMinimum = -40.0;

    XDSPComponentEditingAttributes() = default;

    /** The record's attributes, then the four graph settings (defaults when absent). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    double getGraphMaximum() const noexcept     { return graphMaximum; }
    double getGraphMinimum() const noexcept     { return graphMinimum; }
    int getShowMagnitude() const noexcept       { return showMagnitude; }
    int getShowPhase() const noexcept           { return showPhase; }

    void setGraphRange (double minimum, double maximum) noexcept   { graphMinimum = minimum; graphMaximum = maximum; }
    void setShowMagnitude (int shouldShow) noexcept                { showMagnitude = shouldShow; }
    void setShowPhase (int shouldShow) noexcept                    { showPhase = shouldShow; }

private:
    double graphMaximum = defaultGraphMaximum;
    double graphMinimum = defaultGraphMinimum;
    int showMagnitude = 0;
    int showPhase = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPComponentEditingAttributes)
};
