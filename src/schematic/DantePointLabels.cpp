/*
 * Decides whether an input point may take a label by refusing blank ones and then comparing it
 * with the module's other input points; errorText is written only on a refusal.
 */
#include "schematic/DantePointLabels.h"

#include "foundation/XTextLookup.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"

namespace
{
    constexpr int emptyLabelMessageRow = 224;
    constexpr int duplicateLabelMessageRow = 225;
}

bool DantePointLabels::isAcceptable (const XConnectivityComponent& module, const XIO& point,
                                     const juce::String& label, juce::String& errorText)
{
    auto& texts = XTextLookup::XgetInstance();

    // A label of blanks is stored empty, so it is refused as one.
    if (label.trim().isEmpty())
    {
        errorText = texts.XgetMessageText (emptyLabelMessageRow);
        return false;
    }

    for (auto* other : module.getInputPoints())
    {
        // The point itself is left out, so giving it the label it already holds is accepted. The
        // comparison is case-sensitive.
        if (other != nullptr && other != &point && other->getPointType() == point.getPointType()
            && other->getLabel() == label)
        {
            errorText = texts.XgetMessageText (duplicateLabelMessageRow) + label;
            return false;
        }
    }

    return true;
}
