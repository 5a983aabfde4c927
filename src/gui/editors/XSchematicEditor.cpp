/*
 * Puts the schematic's own rules in front of the general document editing: drops, pastes,
 * deletions and property changes are checked first and reach the base class only when no rule
 * refuses them. Most checks rest on the two device texts, which have to be set before modules
 * arrive, because an empty model counts as a device without a fixed architecture. The schematic
 * answers questions about its modules, while its parent object, when that is a card owner, answers
 * those about option cards. Each refusal returns before the base class is called.
 */
#include "gui/editors/XSchematicEditor.h"

#include "compile/XSchematicContainer.h"
#include "containers/XSystemComponent.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "schematic/XDSPModuleComponent.h"

namespace
{
    // Rows of the shared message table. Many are fragments that admitsModule joins around a quoted
    // name, for instance moduleTypeRow, the module name, reachedMaximumRow, the limit and
    // forThisDesignRow, so their order in the code is the word order of the sentence.
    enum MessageRow
    {
        moduleTypeRow = 122,
        notSupportedByModelRow = 123,
        placedAnywayRow = 124,
        reachedMaximumRow = 164,
        forThisDesignRow = 165,
        notSupportedAtRateRow = 373,
        fixedArchitectureRow = 381
    };

    constexpr int samplingRateProperty = 43;
    // Both ends are included: row 113 is slot 0 and row 136 is slot 23.
    constexpr int firstCardSlotProperty = 113;
    constexpr int lastCardSlotProperty = 136;
    constexpr int rackDSPType = 1;

    const juce::String& message (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }
    juce::String quoted (const juce::String& text)  { return "\"" + text + "\""; }

    juce::String rateName (int rateIndex)
    {
        static const char* const names[] = { "48KHz", "96KHz", "192KHz" };
        // An index outside 0 to 2 is shown as its plain number, so the warning still names
        // something.
        return juce::isPositiveAndBelow (rateIndex, 3) ? names[rateIndex] : juce::String (rateIndex);
    }
}

XSchematicEditor::XSchematicEditor (XBaseContainer* containerToEdit)
    : XDocumentEditor (containerToEdit)
{
    zoomable = true;
}

XSchematicContainer* XSchematicEditor::getSchematic() const
{
    return dynamic_cast<XSchematicContainer*> (getShownContainer());
}

XCardConnectivityComponent* XSchematicEditor::getCardOwner() const
{
    auto* schematic = getSchematic();
    return schematic != nullptr ? dynamic_cast<XCardConnectivityComponent*> (schematic->XgetParentObject()) : nullptr;
}

//==============================================================================
void XSchematicEditor::XsetDeviceModelTexts (const juce::String& model, const juce::String& processor)
{
    physicalModel = model;
    processorName = processor;

    // The texts are stored before this test because isFixedArchitecture() reads physicalModel.
    if (auto* schematic = getSchematic(); schematic != nullptr && isFixedArchitecture())
    {
        schematic->XsetComponentLibraryKind (0);
        XrefreshPropertySheet (isEditable());
    }
}

bool XSchematicEditor::isFixedArchitecture() const
{
    if (physicalModel.isEmpty())
        return false;

    // A model unknown to the library, or one that is another kind of definition, ends as null here
    // and counts as not fixed.
    auto* definition = dynamic_cast<XDravikDeviceDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (physicalModel));
    return definition != nullptr && definition->XhasFlag (DeviceFlag::fixedArchitecture);
}

//==============================================================================
bool XSchematicEditor::XinstantiateContainerGUIComponent()
{
    if (auto* document = getDocument())
        document->XupdateExtent (getWidth(), getHeight());

    return XDocumentEditor::XinstantiateContainerGUIComponent();
}

bool XSchematicEditor::XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object)
{
    if (object == nullptr || getShownContainer() == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSchematicEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    // Both casts may give null: objects other than DSP modules skip admitsModule and go straight
    // on to placement. On a refusal the object has not been moved from, so the caller still owns
    // it.
    auto* module = dynamic_cast<XDSPModuleComponent*> (object.get());
    auto* schematic = getSchematic();

    if (module != nullptr && schematic != nullptr && ! admitsModule (*module, *schematic))
        return false;

    if (auto* sizable = dynamic_cast<XSizableComponent*> (object.get()))
        placeWithinCanvas (*sizable);

    return XBaseEditor::XdropOrPasteComponentToContainer (object);
}

bool XSchematicEditor::admitsModule (XDSPModuleComponent& module, XSchematicContainer& schematic)
{
    if (isFixedArchitecture())
    {
        XshowInformationBox (message (fixedArchitectureRow));
        return false;
    }

    // Runs before the definition is looked at, so the pins are rebuilt even for a module that a
    // later rule refuses.
    module.XreConstructIOPointsFromDefinition();

    auto* definition = dynamic_cast<XDSPModuleDefinition*> (module.XgetDefinition());

    // Without a DSP module definition there is nothing to check against, so the module is
    // admitted.
    if (definition == nullptr)
        return true;

    const auto name = quoted (definition->XgetName());

    // The processor is tested before the rate and the user gets at most one of the two warnings.
    // Neither ends the method: a module marked invalid must still pass the limit and the exclusion
    // below.
    if (! definition->xisProcessorAllowed (processorName))
    {
        XshowInformationBox (message (moduleTypeRow) + name + message (notSupportedByModelRow)
                             + quoted (physicalModel) + message (placedAnywayRow));
        module.setValid (false);
    }
    else if (! definition->xisSamplingRateAllowed (schematic.getSamplingRate()))
    {
        XshowInformationBox (message (moduleTypeRow) + name + message (notSupportedAtRateRow)
                             + rateName (schematic.getSamplingRate()) + message (placedAnywayRow));
        module.setValid (false);
    }

    if (definition->XisLimitedObject())
    {
        // The DSP type selects the cost entry; clamping keeps an unexpected type inside the table.
        const int family = juce::jlimit (0, XDSPModuleDefinition::XnumDeviceFamilies - 1, schematic.getDSPType());
        const int perCore = definition->XgetCost (family).perCoreLimit * schematic.getCoreCount();
        const int total = definition->XgetTotalLimit();
        // Zero on one side leaves the other in force, otherwise the smaller wins. With 4 per core,
        // 2 cores and a total of 6, perCore is 8 and the limit is 6; with a total of 0 it is 8.
        const int limit = perCore == 0 ? total : (total == 0 ? perCore : juce::jmin (perCore, total));

        // A limit that works out at 0 means none: the schematic would count 0 as always reached.
        if (limit > 0 && schematic.XisModuleLimitReached (definition->XgetID(), (juce::uint32) limit))
        {
            XshowInformationBox (message (moduleTypeRow) + name + message (reachedMaximumRow)
                                 + juce::String (limit) + message (forThisDesignRow));
            return false;
        }
    }

    juce::String conflicting;

    // A false result from the search means that a conflict was found, with the module's name left
    // in conflicting for the message.
    if (! definition->XgetExclusiveModuleIDs().isEmpty()
        && ! schematic.XfindConflictingModule (definition->XgetExclusiveModuleIDs(), conflicting))
    {
        XshowInformationBox (message (moduleTypeRow) + name + " cannot co-exists with module type \"" + conflicting + "\""
                             + message (forThisDesignRow));
        return false;
    }

    return true;
}

void XSchematicEditor::XguiDeleteSelectionRequestHandler()
{
    // With nothing selected the request goes on to the base class, so no message appears for an
    // empty deletion.
    if (isFixedArchitecture() && ! getSelectedComponents().isEmpty())
    {
        XshowInformationBox (message (fixedArchitectureRow));
        return;
    }

    XDocumentEditor::XguiDeleteSelectionRequestHandler();
}

//==============================================================================
bool XSchematicEditor::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The sheet's value counts from 1 and the rate index from 0: choosing 2 asks about index 1,
    // which is 96KHz.
    if (propertyNumber == samplingRateProperty && ! acceptsSamplingRate ((int) value - 1))
        return false;

    if (propertyNumber >= firstCardSlotProperty && propertyNumber <= lastCardSlotProperty
        && ! acceptsCardSlot (propertyNumber - firstCardSlotProperty, value))
        return false;

    if (! XDocumentEditor::XsetPropertyValue (propertyNumber, value))
        return false;

    if (auto* schematic = getSchematic(); schematic != nullptr && propertyNumber == samplingRateProperty)
    {
        juce::String problems;

        // Needs the new rate to be stored already, so it follows the base call. The rate stays set
        // whatever the user answers.
        if (! schematic->XvalidateModuleDefinitions (processorName, problems))
            XshowWarningOkCancelBox (problems);
    }

    return true;
}

bool XSchematicEditor::acceptsSamplingRate (int rateIndex)
{
    auto* schematic = getSchematic();
    auto* cards = getCardOwner();

    // Option cards are asked about only for the rack type with a card owner; elsewhere each rate
    // is accepted.
    if (schematic == nullptr || cards == nullptr || schematic->getDSPType() != rackDSPType)
        return true;

    juce::String question;

    if (cards->XcheckOptionCardsCompatible (rateIndex, question))
        return true;

    if (! XshowQuestionYesNoBox (question))
        return false;

    // Reached only after a yes. The slots are updated before XsetPropertyValue stores the rate
    // itself.
    schematic->XupdateDeviceCardSlots (rateIndex);
    return true;
}

bool XSchematicEditor::acceptsCardSlot (int slot, const juce::var& value)
{
    auto* cards = getCardOwner();
    juce::String problem;

    // Without a card owner there are no analog limits to check, so the value passes.
    if (cards == nullptr || cards->XcheckSlotCardAnalogLimit (slot, value.toString(), problem))
        return true;

    XshowWarningOkCancelBox (problem);
    return false;
}

//==============================================================================
bool XSchematicEditor::isInterestedInDragSource (const SourceDetails& details)
{
    return acceptsSchematicDrop (details, moduleKind);
}

void XSchematicEditor::itemDropped (const SourceDetails& details)
{
    dropSchematicObject (details, moduleKind);
}
