#include "containers/XExpandableControlPanelContainer.h"

#include "foundation/XLog.h"
#include "model/ExpandablePanelRoles.h"
#include "model/XComponent.h"
#include "model/XExpandableComponent.h"

namespace
{
    constexpr int fitMargin = 10;
    constexpr int noChannel = 0xFF;

    const juce::StringArray& orEmpty (const juce::StringArray* labels)
    {
        static const juce::StringArray empty;
        return labels != nullptr ? *labels : empty;
    }

    // Positions and sizes come from files: sums of them are kept within int.
    int sumWithinInt (juce::int64 a, juce::int64 b) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), a + b);
    }
}

/** The counts and labels of one expansion. */
struct XExpandableControlPanelContainer::Expansion
{
    int inputs, outputs, bands;
    juce::uint8 channelOffset;
    const juce::StringArray* inputLabels;
    const juce::StringArray* outputLabels;
    int maxInputs, maxOutputs;
};

/** Which directions an element repeats in, and the grid that gives. */
struct XExpandableControlPanelContainer::Grid
{
    Grid (const XExpandableComponent& element, bool isControl, bool usesAux, const Expansion& e)
    {
        perInput = element.isPerInput() && e.inputs > 0;
        perOutput = element.isPerOutput() && (e.inputs > 0 || e.outputs > 0);
        perBand = element.isPerFrequency() && e.bands > 0;
        auxMode = isControl && usesAux && (e.inputs > 0 || e.outputs > 0 || e.bands > 0);

        const bool vertical = element.isVertical();
        layoutFlag = vertical;

        if (perInput && perOutput)      { outer = e.inputs; inner = e.outputs; }
        else if (perInput && perBand)   { outer = e.inputs; inner = e.bands; }
        else if (perInput)              { outer = e.inputs; inner = 1; }
        else if (perOutput)             { outer = 1; inner = e.outputs != 0 ? e.outputs : e.inputs; layoutFlag = ! vertical; }
        else if (perBand)               { outer = 1; inner = e.bands; layoutFlag = ! vertical; }
    }

    bool anyActive() const noexcept     { return perInput || perOutput || perBand; }

    bool perInput = false, perOutput = false, perBand = false, auxMode = false;
    int outer = 1, inner = 1;
    bool layoutFlag = true;
};

XExpandableControlPanelContainer::XExpandableControlPanelContainer()
    : XControlPanelContainer (-1, getDefaultSizeChoices(), defaultCanvasWidth, defaultCanvasHeight)
{
}

bool XExpandableControlPanelContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return saveElement (stream, XObjectXMLNames::Elements::expandablePanel, flag1, flag2, flag3);
}

bool XExpandableControlPanelContainer::XloadContainerXMLFromResource (const juce::String& resourceName)
{
    return loadLayoutFromResource (resourceName,
        { XObjectXMLNames::Elements::expandablePanel,
          "XExpandableControlPanelContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:",
          "XExpandableControlPanelContainer->XloadContainerXMLFromResource: Node NOT found:" });
}

//==============================================================================
void XExpandableControlPanelContainer::XsetInputLabels (const juce::StringArray* labels)
{
    lastInputLabels = orEmpty (labels);
}

void XExpandableControlPanelContainer::XsetOutputLabels (const juce::StringArray* labels)
{
    lastOutputLabels = orEmpty (labels);
}

bool XExpandableControlPanelContainer::XhasSameInputLabels (const juce::StringArray* labels) const
{
    return orEmpty (labels) == lastInputLabels;
}

bool XExpandableControlPanelContainer::XhasSameOutputLabels (const juce::StringArray* labels) const
{
    return orEmpty (labels) == lastOutputLabels;
}

XComponent* XExpandableControlPanelContainer::XfindModuleForControl (const juce::String& ownerName,
                                                                    juce::uint16& foundDeviceID,
                                                                    juce::uint16& foundComponentID) const
{
    foundDeviceID = 0;
    foundComponentID = 0;

    for (auto* module : modules)
    {
        if (module != nullptr && module->XgetDefinitionName() == ownerName)
        {
            foundDeviceID = module->XgetDeviceComponentID();
            foundComponentID = module->XgetComponentID();
            return module;
        }
    }

    return nullptr;
}

void XExpandableControlPanelContainer::XsetModulesModified()
{
    for (auto* module : modules)
        if (module != nullptr)
            module->XsetModified (true);
}

//==============================================================================
bool XExpandableControlPanelContainer::XexpandMultiChannelControlElements (int inputCount, int outputCount, int bandCount,
                                                                           juce::uint8 channelOffset,
                                                                           const juce::StringArray* inputLabels,
                                                                           const juce::StringArray* outputLabels,
                                                                           int maxInputs, int maxOutputs,
                                                                           const juce::Array<XComponent*>& modulesToUse)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    modules = modulesToUse;

    if (inputCount == lastInputCount && outputCount == lastOutputCount && bandCount == lastBandCount
        && XhasSameInputLabels (inputLabels) && XhasSameOutputLabels (outputLabels))
        return true;

    removeExpandedCopies();
    XnormalizeDisplayOrder();

    const Expansion expansion { inputCount, outputCount, bandCount, channelOffset,
                                inputLabels, outputLabels, maxInputs, maxOutputs };

    // The copies join the children as they are made: only the templates are walked.
    juce::Array<XBaseObject*> templates;

    for (auto* child : getChildren())
        templates.add (child);

    for (auto* child : templates)
        expandElement (*child, expansion);

    lastInputCount = inputCount;
    lastOutputCount = outputCount;
    lastBandCount = bandCount;
    XsetInputLabels (inputLabels);
    XsetOutputLabels (outputLabels);

    fitToChildren();
    return true;
}

void XExpandableControlPanelContainer::removeExpandedCopies()
{
    juce::Array<XBaseObject*> copies;

    for (auto* child : getChildren())
        if (auto* element = dynamic_cast<XExpandableComponent*> (child); element != nullptr && element->XisExpandedCopy())
            copies.add (child);

    for (auto* copy : copies)
        XremoveChild (copy);
}

void XExpandableControlPanelContainer::expandElement (XBaseObject& child, const Expansion& e)
{
    auto* element = dynamic_cast<XExpandableComponent*> (&child);

    if (element == nullptr)
        return;

    auto* control = dynamic_cast<ExpandableControlRole*> (&child);

    // Binding target.
    XComponent* module = nullptr;
    juce::uint16 deviceComponentID = 0, moduleComponentID = 0;
    int moduleDSPType = 0;

    if (control != nullptr)
    {
        if (modules.size() == 1)
            module = modules.getFirst();
        else
            module = XfindModuleForControl (control->getFirstParameterOwnerName(), deviceComponentID, moduleComponentID);

        if (module != nullptr)
        {
            deviceComponentID = module->XgetDeviceComponentID();
            moduleComponentID = module->XgetComponentID();
        }

        moduleDSPType = control->getModuleDSPType (module);
        control->setBoundParameterDSPType (moduleDSPType);
    }

    const Grid grid (*element, control != nullptr, control != nullptr && control->usesAuxIndex(), e);

    // Dynamic range and names: the first case that applies.
    const auto limitMaximum = [control] (int count, int offset)
    {
        if (control == nullptr)
            return;

        int maximum = count + offset - 1;
        int definitionMaximum = 0;

        if (control->getParameterDefinitionMaximum (definitionMaximum))
            maximum = juce::jmin (maximum, definitionMaximum);

        control->setControlMaximum (maximum);
    };

    if (element->isInputMaximum() && e.inputs > 0)
    {
        limitMaximum (e.inputs, element->getMaximumOffset());

        if (element->isInputLabel())
            element->XsetDynamicDisplayNames (e.inputLabels);
    }
    else if (element->isOutputMaximum() && e.outputs > 0)
    {
        limitMaximum (e.outputs, element->getMaximumOffset());

        if (element->isOutputLabel())
            element->XsetDynamicDisplayNames (e.outputLabels);
    }
    else if (element->isFrequencyMaximum() && e.bands > 0)
    {
        limitMaximum (e.bands, element->getMaximumOffset());
    }

    const int templateX = element->getX();
    const int templateY = element->getY();
    const int stepX = sumWithinInt (element->getWidth(), element->getCopyOffsetX());
    const int stepY = sumWithinInt (element->getHeight(), element->getCopyOffsetY());

    for (int i = 0; i < grid.outer; ++i)
    {
        for (int j = 0; j < grid.inner; ++j)
        {
            std::unique_ptr<XBaseObject> copy;
            XExpandableComponent* target = element;
            ExpandableControlRole* targetControl = control;

            if (i != 0 || j != 0)
            {
                copy = XBaseObject::XcreateObject (child.XgetObjectTypeID(), child.XgetParentObject());
                target = dynamic_cast<XExpandableComponent*> (copy.get());

                if (target == nullptr)
                {
                    XUtility::XlogMessage (XUtility::XlogError,
                                           "XExpandableControlPanelContainer->XexpandMultiChannelControlElements: "
                                           "Error creating object, skipping this object");
                    continue;
                }

                child.XobjectClone (*copy, true);
                copy->XsetDisplayOrder (-1);
                copy->XsetComponentID (0);
                target->XsetExpandedCopy();
                targetControl = dynamic_cast<ExpandableControlRole*> (copy.get());
            }

            if (auto* label = dynamic_cast<ExpandableLabelRole*> (target))
                label->fillChannelLabel (grid.inner, i, j, e.inputLabels, e.outputLabels);

            if (targetControl != nullptr)
            {
                targetControl->setExpandedBandCount (e.bands);
                targetControl->setBoundParameterOwner (moduleComponentID, deviceComponentID);
            }

            if (grid.anyActive())
            {
                if (targetControl != nullptr && moduleDSPType == 0)
                    targetControl->setChannelOnlineDisabled ((e.maxInputs > 0 && e.inputs != e.maxInputs && i >= e.maxInputs)
                                                      || (e.maxOutputs > 0 && e.outputs != e.maxOutputs && j >= e.maxOutputs));

                if (control != nullptr && control->getBoundParameterCount() > 1)
                {
                    XUtility::XlogMessage (XUtility::XlogError,
                                           "XExpandableControlPanelContainer->XexpandMultiChannelControlElements: "
                                           "Cannot expand object with more than 1 DSP parameters");
                    continue;
                }

                const int column = grid.layoutFlag ? j : i;
                const int row = grid.layoutFlag ? i : j;
                target->setPosition (sumWithinInt (templateX, (juce::int64) column * stepX),
                                     sumWithinInt (templateY, (juce::int64) row * stepY));

                if (targetControl != nullptr)
                {
                    if (! grid.auxMode)
                    {
                        targetControl->setBoundParameterChannel ((juce::uint8) (grid.inner * i + e.channelOffset + j));
                    }
                    else if (grid.perInput)
                    {
                        targetControl->setBoundParameterChannel ((juce::uint8) i);
                        targetControl->setBoundParameterAux ((juce::uint8) j);
                    }
                    else if (grid.perOutput && grid.perBand)
                    {
                        targetControl->setBoundParameterChannel ((juce::uint8) i);
                        targetControl->setBoundParameterAux ((juce::uint8) j);
                    }
                    else
                    {
                        targetControl->setBoundParameterAux ((juce::uint8) j);
                    }

                    targetControl->rebuildParameterKeys();
                }

                if (copy != nullptr)
                    XaddChild (std::move (copy));
            }
            else if (targetControl != nullptr && e.maxOutputs > 0
                     && targetControl->getOwnDeviceParameterDSPType() == 0)
            {
                const int channel = targetControl->getBoundParameterChannel();
                targetControl->setChannelOnlineDisabled (e.outputs != e.maxOutputs && channel != noChannel
                                                  && channel >= e.maxOutputs);
            }

            if (targetControl != nullptr)
                targetControl->rebindToModule (module);
        }
    }
}

void XExpandableControlPanelContainer::fitToChildren()
{
    int right = 0, bottom = 0;

    for (auto* child : getChildren())
    {
        if (auto* sizable = dynamic_cast<XSizableComponent*> (child))
        {
            right = juce::jmax (right, sumWithinInt (sizable->getX(), sizable->getWidth()));
            bottom = juce::jmax (bottom, sumWithinInt (sizable->getY(), sizable->getHeight()));
        }
    }

    // Unlike the documents, the panel shrinks as well.
    XsetContainerSize (sumWithinInt (right, fitMargin), sumWithinInt (bottom, fitMargin));
}
