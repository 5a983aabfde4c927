/*
 * Turns a panel drawn for one channel into a panel with elements for each channel.
 * XexpandMultiChannelControlElements compares the request with the last one, removes old copies
 * and hands each remaining child to expandElement, which finds the bound module, builds a Grid and
 * walks its cells: cell 0,0 is the template itself, the others are clones. Counts and labels are
 * recorded after the walk, and the panel is resized last, when the positions are final. The lookup
 * and XsetModulesModified share the modules list, which holds bare pointers.
 */
#include "containers/XExpandableControlPanelContainer.h"

#include "foundation/XLog.h"
#include "model/ExpandablePanelRoles.h"
#include "model/XComponent.h"
#include "model/XExpandableComponent.h"

namespace
{
    constexpr int fitMargin = 10;
    // A control whose bound channel has this value is left out of the online limit check in
    // expandElement.
    constexpr int noChannel = 0xFF;

    // Lets a null list and an empty one store and compare alike. The result refers to the caller's
    // list or to one shared static, so it must not outlive the caller's list.
    const juce::StringArray& orEmpty (const juce::StringArray* labels)
    {
        static const juce::StringArray empty;
        return labels != nullptr ? *labels : empty;
    }

    // Positions and sizes come from files: sums of them are kept within int.
    int sumWithinInt (juce::int64 a, juce::int64 b) noexcept
    {
        // The addition is done in 64 bits and then clamped: 2147483647 + 10 gives 2147483647
        // instead of wrapping to a negative number.
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), a + b);
    }
}

/** The counts and labels of one expansion. */
struct XExpandableControlPanelContainer::Expansion
{
    // Filled by position in XexpandMultiChannelControlElements, so the member order must match
    // there. The label pointers are borrowed for that call.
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
        // Inputs can stand in for outputs: with 4 inputs and 0 outputs, an element marked per
        // output alone gets inner = 4.
        perOutput = element.isPerOutput() && (e.inputs > 0 || e.outputs > 0);
        perBand = element.isPerFrequency() && e.bands > 0;
        auxMode = isControl && usesAux && (e.inputs > 0 || e.outputs > 0 || e.bands > 0);

        const bool vertical = element.isVertical();
        layoutFlag = vertical;

        // The first match wins, so bands are ignored for an element marked for all three. The flag
        // is inverted where the count lies in inner instead of outer, so that vertical means
        // downwards for each single direction: with 3 outputs, i stays 0 and j runs from 0 to 2
        // down the rows.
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

    // The modules have been replaced already, so getModules and XsetModulesModified follow the
    // newest call even when the children are left alone. The last counts start at -1, so a first
    // request with counts of 0 or more goes through.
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
    // Gathered in a separate list because XremoveChild changes the child list, which must not
    // happen while it is being iterated.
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
    const auto target = control != nullptr ? findBindingTarget (*control) : BindingTarget {};

    if (control != nullptr)
        control->setBoundParameterDSPType (target.dspType);

    const Grid grid (*element, control != nullptr, control != nullptr && control->usesAuxIndex(), e);
    // The template's range is adjusted here, before any copy is cloned from it.
    applyDynamicRange (*element, control, e);

    // A step is the element's size plus its offset: at x = 10 with width 40 and offset 5, column 2
    // lands at 10 + 2 * 45 = 100. Cell 0,0 gives the origin again, so the template does not move.
    const juce::Point<int> origin (element->getX(), element->getY());
    const juce::Point<int> step (sumWithinInt (element->getWidth(), element->getCopyOffsetX()),
                                 sumWithinInt (element->getHeight(), element->getCopyOffsetY()));

    for (int i = 0; i < grid.outer; ++i)
    {
        for (int j = 0; j < grid.inner; ++j)
        {
            std::unique_ptr<XBaseObject> copy;
            auto* item = element;

            // The copy stays null for the template's own cell; the check before XaddChild relies
            // on that to avoid adding the template again.
            if (i != 0 || j != 0)
            {
                copy = makeCopy (child);
                item = dynamic_cast<XExpandableComponent*> (copy.get());

                // A failed makeCopy gives null, which the cast passes on, so this cell is dropped
                // and the others go on.
                if (item == nullptr)
                    continue;
            }

            auto* itemControl = dynamic_cast<ExpandableControlRole*> (item);

            if (auto* label = dynamic_cast<ExpandableLabelRole*> (item))
                label->fillChannelLabel (grid.inner, i, j, e.inputLabels, e.outputLabels);

            if (itemControl != nullptr)
            {
                itemControl->setExpandedBandCount (e.bands);
                itemControl->setBoundParameterOwner (target.componentID, target.deviceComponentID);
            }

            if (grid.anyActive())
            {
                // With 8 inputs requested and a real count of 4, the cells with i from 4 to 7 are
                // disabled online. Equal counts, or a limit of 0 or less, disable nothing in that
                // direction; in a grid either direction can disable the cell.
                if (itemControl != nullptr && target.dspType == 0)
                    itemControl->setChannelOnlineDisabled ((e.maxInputs > 0 && e.inputs != e.maxInputs && i >= e.maxInputs)
                                                           || (e.maxOutputs > 0 && e.outputs != e.maxOutputs && j >= e.maxOutputs));

                // Tested on the template for each cell. On a refusal the clone is destroyed with
                // its unique_ptr, and the template keeps its position and channel.
                if (control != nullptr && control->getBoundParameterCount() > 1)
                {
                    XUtility::XlogMessage (XUtility::XlogError,
                                           "XExpandableControlPanelContainer->XexpandMultiChannelControlElements: "
                                           "Cannot expand object with more than 1 DSP parameters");
                    continue;
                }

                const int column = grid.layoutFlag ? j : i;
                const int row = grid.layoutFlag ? i : j;
                item->setPosition (sumWithinInt (origin.x, (juce::int64) column * step.x),
                                   sumWithinInt (origin.y, (juce::int64) row * step.y));

                if (itemControl != nullptr)
                {
                    bindChannel (*itemControl, grid, i, j, e.channelOffset);
                    itemControl->rebuildParameterKeys();
                }

                // Ownership passes to the panel, but the object itself stays where it is, so
                // itemControl can still be used for the rebinding below.
                if (copy != nullptr)
                    XaddChild (std::move (copy));
            }
            else if (itemControl != nullptr && e.maxOutputs > 0 && itemControl->getOwnDeviceParameterDSPType() == 0)
            {
                // Not repeated: a channel beyond the module's real outputs cannot be operated online.
                const int channel = itemControl->getBoundParameterChannel();
                itemControl->setChannelOnlineDisabled (e.outputs != e.maxOutputs && channel != noChannel
                                                       && channel >= e.maxOutputs);
            }

            if (itemControl != nullptr)
                itemControl->rebindToModule (target.module);
        }
    }
}

XExpandableControlPanelContainer::BindingTarget XExpandableControlPanelContainer::findBindingTarget (const ExpandableControlRole& control) const
{
    BindingTarget target;

    // A lone module is taken without comparing names. With several, the control's first parameter
    // owner name must equal a definition name; otherwise the module stays null and both IDs 0.
    if (modules.size() == 1)
        target.module = modules.getFirst();
    else
        target.module = XfindModuleForControl (control.getFirstParameterOwnerName(), target.deviceComponentID, target.componentID);

    if (target.module != nullptr)
    {
        target.deviceComponentID = target.module->XgetDeviceComponentID();
        target.componentID = target.module->XgetComponentID();
    }

    // Asked even when no module was found, so getModuleDSPType has to cope with null.
    target.dspType = control.getModuleDSPType (target.module);
    return target;
}

void XExpandableControlPanelContainer::applyDynamicRange (XExpandableComponent& element, ExpandableControlRole* control,
                                                           const Expansion& e)
{
    const auto limitMaximum = [control, &element] (int count)
    {
        if (control == nullptr)
            return;

        // The maximum is a zero-based index moved by the element's offset: 8 channels with offset
        // 0 give 7, and a definition maximum of 5 lowers that to 5.
        int maximum = count + element.getMaximumOffset() - 1;
        int definitionMaximum = 0;

        if (control->getParameterDefinitionMaximum (definitionMaximum))
            maximum = juce::jmin (maximum, definitionMaximum);

        control->setControlMaximum (maximum);
    };

    // Only the first case that applies.
    if (element.isInputMaximum() && e.inputs > 0)
    {
        limitMaximum (e.inputs);

        if (element.isInputLabel())
            element.XsetDynamicDisplayNames (e.inputLabels);
    }
    else if (element.isOutputMaximum() && e.outputs > 0)
    {
        limitMaximum (e.outputs);

        if (element.isOutputLabel())
            element.XsetDynamicDisplayNames (e.outputLabels);
    }
    else if (element.isFrequencyMaximum() && e.bands > 0)
    {
        limitMaximum (e.bands);
    }
}

std::unique_ptr<XBaseObject> XExpandableControlPanelContainer::makeCopy (const XBaseObject& original)
{
    auto copy = XBaseObject::XcreateObject (original.XgetObjectTypeID(), original.XgetParentObject());
    auto* expandable = dynamic_cast<XExpandableComponent*> (copy.get());

    if (expandable == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XExpandableControlPanelContainer->XexpandMultiChannelControlElements: "
                               "Error creating object, skipping this object");
        return {};
    }

    original.XobjectClone (*copy, true);
    // Set after the clone, so that values brought over from the original cannot replace them. The
    // expanded mark is what removeExpandedCopies looks for; a copy without it would be taken for a
    // template at the next expansion and repeated itself.
    copy->XsetDisplayOrder (-1);
    copy->XsetComponentID (0);
    expandable->XsetExpandedCopy();
    return copy;
}

void XExpandableControlPanelContainer::bindChannel (ExpandableControlRole& control, const Grid& grid, int i, int j,
                                                    juce::uint8 channelOffset)
{
    if (! grid.auxMode)
    {
        // Channels are numbered through the grid with j running fastest: with inner = 3 and offset
        // 0, cell i = 1, j = 2 gets 3 * 1 + 0 + 2 = 5.
        control.setBoundParameterChannel ((juce::uint8) (grid.inner * i + channelOffset + j));
        return;
    }

    // In aux mode the copies address auxiliary indexes; the channel follows the inputs only.
    if (grid.perInput || (grid.perOutput && grid.perBand))
        control.setBoundParameterChannel ((juce::uint8) i);

    // With 2 inputs and 3 bands, cell i = 1, j = 2 gets channel 1 and index 2. A control repeated
    // per output alone or per band alone has just its index set here.
    control.setBoundParameterAux ((juce::uint8) j);
}

void XExpandableControlPanelContainer::fitToChildren()
{
    // Starting from 0 means that children wholly left of or above the origin do not count, and
    // that a panel without sizable children becomes 10 by 10. A rightmost child at x = 100 with
    // width 50 gives a panel width of 160.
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
