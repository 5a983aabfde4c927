/*
 * Gives components their common state and default behaviour: definition, owner, editing lock,
 * model and manufacturer texts, and the modified flag. That state is initialised, cloned, loaded,
 * saved and edited here, largely after the base object has handled its own part. Questions about
 * presets, devices and point labels are passed to the parent component, so a real answer has to
 * come from an override further up. Every change of the modified flag after initialisation goes
 * through storeModifiedFlag, and the callers differ in whether the parent is told.
 */
#include "model/XComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XBoundedAttributes.h"
#include "model/XComponentContainer.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XObjectDefinition.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    constexpr int descriptionRow = 2;
    constexpr int manufacturerRow = 20;
    constexpr int modelRow = 42;

    bool isProjectContainer (XBaseObject* object)
    {
        auto* container = dynamic_cast<XComponentContainer*> (object);
        return container != nullptr && container->XisContainerKindInMask (XComponentContainer::projectKind);
    }

    // Stores a text edited in the property sheet; true when it changed.
    bool storeEditedText (juce::String& stored, const juce::var& value)
    {
        const auto text = value.toString();

        // Storing an equal text would make XsetPropertyValue mark the component as modified
        // without a change.
        if (text == stored)
            return false;

        stored = text;
        return true;
    }
}

XComponent::XComponent() = default;

// The parts of derived classes are already destroyed when the listeners are called, so a listener
// can use the pointer as an identity or for base members, but not for anything of the derived
// type.
XComponent::~XComponent()
{
    // Last registered first; a listener may unregister itself or others meanwhile.
    destroyedListeners.call ([this] (XComponentDestroyedListener& listener) { listener.XcomponentDestroyed (this); });
}

//==============================================================================
void XComponent::XobjectInitialize()
{
    // The lookup depends on the object's type identifier. Code that uses the definition tests it
    // for null, and a new reader must do so too.
    definition = XDefinitionLibraryManager::XgetInstance().XgetDefinition (XgetObjectTypeID());
    owner = XgetOwnerComponent();
    nonEditable = false;
    modified = false;
    modelText = {};
    manufacturerText = {};
    XBaseObject::XobjectInitialize();
}

// Copies definition, editing lock and both texts. Owner and modified flag are not copied here, so
// a clone does not take over the source's place or its unsaved state.
void XComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // Runs before the type check, so a target of the wrong class has already been through the base
    // clone when the error is logged.
    XBaseObject::XobjectClone (target, complete);

    auto* component = dynamic_cast<XComponent*> (&target);

    if (component == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XComponent::XobjectClone: Invalid object type!");
        return;
    }

    component->definition = definition;
    component->nonEditable = nonEditable;
    component->modelText = modelText;
    component->manufacturerText = manufacturerText;
}

bool XComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    XBaseObject::XloadXMLAttribute (element);

    // Links find their ends by this identifier: one cut to 16 bits would be another component's.
    juce::uint16 savedID = 0;

    // A failed read returns before any field of this class is assigned.
    if (! XBoundedAttributes::readField (element, Attributes::compId, juce::uint16 (0), savedID,
                                         "XComponent::XloadXMLAttribute"))
        return false;

    XsetComponentID (savedID);
    // Passes -1, an order that saving leaves out because it writes only values from 0.
    XsetDisplayOrder (XreadInteger (element, Attributes::displayOrder, -1));
    nonEditable = XreadFlag (element, Attributes::nonEditable);
    modelText = XreadText (element, Attributes::objectModel);
    manufacturerText = XreadText (element, Attributes::objectManufacturer);
    return true;
}

// Writes only what carries information: a non-zero identifier, an order from 0, a set lock and
// non-empty texts. The first write that fails ends the save with false, leaving the attributes
// before it in the stream.
bool XComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XBaseObject::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    if (XgetComponentID() != 0 && ! XwriteAttribute (stream, Attributes::compId, XgetComponentID()))
        return false;

    if (XgetDisplayOrder() >= 0 && ! XwriteAttribute (stream, Attributes::displayOrder, XgetDisplayOrder()))
        return false;

    if (nonEditable && ! XwriteAttribute (stream, Attributes::nonEditable, XObjectXMLNames::Values::trueText))
        return false;

    // The user types this text, so it can hold characters such as & or a quote that may not stand
    // raw in an XML attribute; hence the encoded writer.
    if (modelText.isNotEmpty()
        && ! XObjectXML::writeEncodedAttribute (stream, Attributes::objectModel, modelText))
        return false;

    if (manufacturerText.isNotEmpty()
        && ! XObjectXML::writeEncodedAttribute (stream, Attributes::objectManufacturer, manufacturerText))
        return false;

    return true;
}

bool XComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XBaseObject::XfillPropertyList (table, permission1, permission2))
        return false;

    // Read-only whatever the permissions, since the text belongs to the definition and not to this
    // component.
    table.XsetPropertyValue (descriptionRow, true, definition != nullptr ? definition->XgetDescription()
                                                                          : juce::String ("Unknown"));
    return true;
}

bool XComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The base object gets the first chance; a row it accepts never reaches the rows below.
    if (XBaseObject::XsetPropertyValue (propertyNumber, value))
        return true;

    bool changed = false;

    if (propertyNumber == manufacturerRow)
        changed = storeEditedText (manufacturerText, value);
    else if (propertyNumber == modelRow)
        changed = storeEditedText (modelText, value);

    if (changed)
        XsetModified (true);

    return changed;
}

//==============================================================================
void XComponent::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                               juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                               int& equipmentCounter, int& cableCounter)
{
    // Leaves before the counters move, so a null item uses up no number.
    if (item == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XComponent::XfillBOMList: null bomData");
        added = false;
        return;
    }

    // Advances even when add is false, so an item that is not listed still takes its number.
    if (asEquipment)
        ++equipmentCounter;
    else
        ++cableCounter;

    // The item receives both counters, though only one moved: with 3 and 5 before the call, an
    // equipment item gets item number 4 and cable number 5.
    item->itemNumber = equipmentCounter;
    item->cableNumber = cableCounter;

    // Adding passes ownership to the list and leaves the caller's item null. Without it the caller
    // keeps the item, and added keeps the value it came in with.
    if (add)
    {
        added = true;
        list.add (item.release());
    }
}

bool XComponent::XisRemovable()  { return true; }
bool XComponent::XisCopyable()   { return true; }

void XComponent::XsetModified (bool flag)
{
    // The parent hears of the flag only when it changed here, for setting and clearing alike. A
    // second XsetModified (true) therefore stops at this component.
    if (storeModifiedFlag (flag))
        if (auto* above = getParentComponent())
            above->XsetModified (flag);
}

bool XComponent::XisModulePresetNameAvailable (juce::uint16 deviceComponentID, const juce::String& name)
{
    auto* above = getParentComponent();
    // With no parent to ask, the name counts as not available. The other forwarding methods
    // likewise answer false or 0 at the top, except XsyncIOPointLabel.
    return above != nullptr && above->XisModulePresetNameAvailable (deviceComponentID, name);
}

int XComponent::XgetModulePresetCount (juce::uint16 deviceComponentID)
{
    auto* above = getParentComponent();
    return above != nullptr ? above->XgetModulePresetCount (deviceComponentID) : 0;
}

bool XComponent::XaddModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                                   const juce::String& name)
{
    auto* above = getParentComponent();
    return above != nullptr && above->XaddModulePreset (key, deviceComponentID, moduleComponentID, name);
}

bool XComponent::XremoveModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID)
{
    auto* above = getParentComponent();
    return above != nullptr && above->XremoveModulePreset (key, deviceComponentID, moduleComponentID);
}

bool XComponent::XqueryDevices (const juce::String& controlAddress, juce::String& message)
{
    auto* above = getParentComponent();
    return above != nullptr && above->XqueryDevices (controlAddress, message);
}

// Changes this component's flag alone; unlike XsetModified, it does not tell the parent.
bool XComponent::XsetModifiedState (bool flag)
{
    return storeModifiedFlag (flag);
}

// Only hands the call upwards and sends no message of its own, so it has no effect unless an
// override above acts on it.
void XComponent::XbroadcastChange()
{
    if (auto* above = getParentComponent())
        above->XbroadcastChange();
}

bool XComponent::XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                        const juce::String& label, juce::String& errorText)
{
    auto* above = getParentComponent();
    return above != nullptr && above->XvalidateIOPointLabel (propagate, origin, originatingPoint, label, errorText);
}

bool XComponent::XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                                   const juce::String& label)
{
    auto* above = getParentComponent();
    return above != nullptr && above->XsetIOPointLabel (propagate, origin, originatingPoint, reserved, label);
}

bool XComponent::XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label)
{
    auto* above = getParentComponent();
    // Here a missing parent means success, the reverse of XsetIOPointLabel: there is nothing
    // further to synchronise.
    return above == nullptr || above->XsyncIOPointLabel (propagate, origin, originatingPoint, label);
}

// The default is no owner, so after XobjectInitialize the owner is null unless an override
// supplies one.
XComponent* XComponent::XgetOwnerComponent()
{
    return nullptr;
}

juce::uint16 XComponent::XgetDeviceComponentID()
{
    // Follows the owner, not the parent object, and gives 0 where the chain ends. Owners must not
    // form a circle, as nothing here would stop the calls.
    return owner != nullptr ? owner->XgetDeviceComponentID() : (juce::uint16) 0;
}

void XComponent::XremoveAllLinks()
{
}

void XComponent::XsetOwnerComponent (XComponent* newOwner)
{
    owner = newOwner;
}

//==============================================================================
void XComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Marks only this component; the parent's flag is left alone.
    storeModifiedFlag (true);
}

void XComponent::actionListenerCallback (const juce::String& message)
{
    // Any action message that reaches this default is logged as an error, so a class that expects
    // messages has to handle them in its own override.
    XUtility::XlogMessageString (XUtility::XlogError, "XComponent::actionListenerCallback: Unhandled Action:" + message);
}

//==============================================================================
juce::String XComponent::XgetDefinitionName() const
{
    return definition != nullptr ? definition->XgetName() : juce::String();
}

bool XComponent::xsetModifiedFlag (bool flag)
{
    return storeModifiedFlag (flag);
}

void XComponent::xsendChangeMessage (XComponent* component)
{
    // The broadcaster itself posts nothing while it has no listeners.
    if (component != nullptr)
        component->sendChangeMessage();
}

void XComponent::XaddComponentDestroyedListener (XComponentDestroyedListener* listener)
{
    if (listener != nullptr)
        destroyedListeners.add (listener);
}

void XComponent::XremoveComponentDestroyedListener (XComponentDestroyedListener* listener)
{
    if (listener != nullptr)
        destroyedListeners.remove (listener);
}

// Returns this component if it is the project container itself, otherwise the nearest one above
// it, or null.
XComponent* XComponent::XfindProjectContainer()
{
    if (isProjectContainer (this))
        return this;

    for (XComponent* current = this; current != nullptr;)
    {
        auto* above = current->XgetParentObject();

        if (isProjectContainer (above))
            return dynamic_cast<XComponent*> (above);

        // A parent that is not a component turns into null here and ends the search, even if a
        // project container stood above it.
        current = dynamic_cast<XComponent*> (above);
    }

    return nullptr;
}

//==============================================================================
XComponent* XComponent::getParentComponent() const noexcept
{
    // Null stands both for no parent and for a parent of another class, so the forwarding methods
    // treat the two alike.
    return dynamic_cast<XComponent*> (XgetParentObject());
}

// Returns whether the flag changed, which XsetModified uses to decide about the parent. Listeners
// are told on every set, even a repeated one, but not on clearing: true, true, false returns true,
// false, true on a clean component and sends twice.
bool XComponent::storeModifiedFlag (bool flag)
{
    // Compared before the assignment; afterwards the two would always be equal.
    const bool changed = flag != modified;
    modified = flag;

    if (modified)
        sendChangeMessage();

    return changed;
}
