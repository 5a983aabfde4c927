/*
 * Keeps what a control-logic block has beyond a compilable component: its compiled ID, an optional
 * binding to an external parameter, and the flag that processing is pending. The binding is one of
 * three kinds of parameter ID, and loading, cloning and setting it all go through
 * createParameterID, so the block owns its own object each time. Initialisation and parameter
 * updates raise the pending flag, and the processing step clears it, under the block lock.
 * Subclasses override the runtime methods to do real work.
 */
#include "controllogic/XCTLModuleComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XComponentEditingAttributes.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "model/XSharedConstantTables.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;

namespace
{
    /** The factory type of the editing attributes record of a block. */
    constexpr int editingAttributesTypeID = 231000;

    /** Module-wide parameters are addressed with the control-logic prefix. */
    constexpr int controlLogicProcessingKind = 1;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
XCTLModuleComponent::XCTLModuleComponent() = default;
XCTLModuleComponent::~XCTLModuleComponent() = default;

void XCTLModuleComponent::XobjectInitialize()
{
    compiledID = 0;
    binding.reset();
    pending = false;

    XCompilableComponent::XobjectInitialize();
    // Comes after the base reset, so these names are the ones that remain whatever the reset sets.
    setIOElementNames (XSharedConstants::XgetControlLogicIOElementNames());
}

void XCTLModuleComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base part is copied before the type check, so a target of another type has already
    // received it when the error is logged.
    XCompilableComponent::XobjectClone (target, complete);

    auto* block = dynamic_cast<XCTLModuleComponent*> (&target);

    if (block == nullptr)
    {
        logError ("XCTLModuleComponent::XobjectClone: Invalid object type!");
        return;
    }

    block->compiledID = compiledID;

    if (binding != nullptr)
        if (auto copy = copyParameterID (*binding))
            block->binding = std::move (copy);
}

bool XCTLModuleComponent::XloadXML (const juce::XmlElement& element)
{
    if (! XCompilableComponent::XloadXML (element))
        return false;

    // The order decides which binding wins: each element found replaces the one before, so a block
    // with both a device and a generic element ends up with the generic one. The first failure
    // stops the chain and fails the load.
    return loadBindingElements (element, Elements::dspControl, BindingKind::device,
                                "XCTLModuleComponent->XloadXML: Error loading parameter ID from XML. XML read aborted!")
        && loadBindingElements (element, Elements::thirdPartyControl, BindingKind::thirdParty,
                                "XCTLModuleComponent->XloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!")
        && loadBindingElements (element, Elements::thirdPartyControlLegacy, BindingKind::thirdParty,
                                "XCTLModuleComponent->XloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!")
        && loadBindingElements (element, Elements::genericControl, BindingKind::generic,
                                "XCTLModuleComponent->XloadXML: Error loading generic parameter ID from XML. XML read aborted!");
}

bool XCTLModuleComponent::loadBindingElements (const juce::XmlElement& element, const char* tag, BindingKind kind,
                                               const char* failureText)
{
    // Without a child of this tag the loop does not run and the result is true, so a block without
    // binding loads normally.
    for (auto* child : element.getChildWithTagNameIterator (tag))
    {
        auto id = createParameterID (kind);

        if (id == nullptr || ! id->XloadXML (*child))
        {
            logError (failureText);
            return false;
        }

        // Reached after a complete load, so a broken element is discarded with its temporary ID
        // and leaves the binding read earlier in place.
        binding = std::move (id);
    }

    return true;
}

bool XCTLModuleComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XCompilableComponent::XloadXMLAttribute (element))
        return false;

    // The cast keeps the low 16 bits: 65535 is the largest ID that survives, and 65537 would
    // become 1.
    compiledID = (juce::uint16) XDefinitionAttributes::XreadInteger (element, Attributes::compiledId);
    return true;
}

bool XCTLModuleComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // The chain fixes the order on the stream: element start, base content, the binding if there
    // is one, end tag. The first failed write ends it with false, and what was written until then
    // stays in the stream.
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::component)
        && XCompilableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && (binding == nullptr || binding->XsaveXML (stream))
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::component, Framing::endTagEnd);
}

bool XCTLModuleComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XCompilableComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::compiledId, compiledID);
}

//==============================================================================
juce::String XCTLModuleComponent::XgetModuleDefinitionName() const
{
    auto* moduleDefinition = getDSPModuleDefinition();
    // A block without definition gives an empty name, which the logic gates then put into their
    // target paths.
    return moduleDefinition != nullptr ? moduleDefinition->XgetName() : juce::String();
}

int XCTLModuleComponent::XgetParameterProcessingKind (int) const
{
    return controlLogicProcessingKind;
}

// Creates the record on first use and hands it to the block. When creation fails the result is
// null and nothing is kept, so callers must check it, and the next call tries again.
XComponentEditingAttributes* XCTLModuleComponent::XgetEditingAttributes()
{
    if (getHeldEditingAttributes() == nullptr)
    {
        auto created = XBaseObject::XcreateObject (editingAttributesTypeID, this);

        if (auto* record = dynamic_cast<XComponentEditingAttributes*> (created.get()))
        {
            // Ownership is given up before the typed pointer takes it, so the record has one
            // owner. When the cast fails, created still owns the object and deletes it.
            created.release();
            setEditingAttributes (std::unique_ptr<XComponentEditingAttributes> (record));
        }
    }

    return getHeldEditingAttributes();
}

//==============================================================================
void XCTLModuleComponent::XinitializeProcessControl()
{
    // The flag stays up until a processing step reaches the base implementation, so an override
    // that wants it cleared has to call down to it.
    setProcessPending (true);
}

void XCTLModuleComponent::XreleaseProcessControl()
{
}

bool XCTLModuleComponent::XisProcessRequired (const juce::uint8*)
{
    // The pending flag is not consulted here; a subclass that needs processing has to say so in
    // its override, as the IO modules do by returning true.
    return false;
}

void XCTLModuleComponent::XprocessControlModule (juce::var* const*, juce::uint8*, juce::uint8*, juce::int32,
                                                 juce::Array<const juce::String*>&, juce::StringArray&)
{
    setProcessPending (false);
}

void XCTLModuleComponent::XupdateControlParameter (juce::uint8, juce::uint8, juce::uint8, const juce::String&)
{
    // The arguments are ignored at this level: an update of any parameter marks the block, and a
    // subclass that needs the value must take it itself.
    setProcessPending (true);
}

void XCTLModuleComponent::setProcessPending (bool shouldBePending)
{
    // A processing step may already hold this lock when it gets here. That works because a JUCE
    // critical section can be entered again by the thread that owns it.
    const juce::ScopedLock lock (blockLock);
    pending = shouldBePending;
}

void XCTLModuleComponent::addModuleListener (XCTLModuleListener* listener)
{
    moduleListeners.add (listener);
}

void XCTLModuleComponent::removeModuleListener (XCTLModuleListener* listener)
{
    moduleListeners.remove (listener);
}

void XCTLModuleComponent::callModuleListeners()
{
    moduleListeners.callOnCopy ([] (XCTLModuleListener& l) { l.XcontrolModuleProcessRequested (0); });
}

//==============================================================================
juce::String XCTLModuleComponent::XgetBindingText() const
{
    return binding != nullptr ? binding->getDescriptionName() : juce::String();
}

// Refuses to replace: a block that is already bound returns false and keeps its binding. The ID is
// copied, so the caller keeps its own. The block is marked modified after success alone.
bool XCTLModuleComponent::XsetBindingFromParameterID (const XDSPParameterID& id)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (binding != nullptr)
        return false;

    auto copy = copyParameterID (id);

    if (copy == nullptr)
        return false;

    binding = std::move (copy);
    XsetModified (true);
    return true;
}

void XCTLModuleComponent::XcollectGenericProtocolID (juce::Array<juce::int32>& list) const
{
    // A dynamic_cast of a null pointer gives null, so an unbound block adds nothing. Duplicates
    // are skipped, which lets one list be passed through many blocks.
    if (auto* generic = dynamic_cast<const XDSPGenericParameterID*> (binding.get()))
        list.addIfNotAlreadyThere ((juce::int32) generic->getProtocolID());
}

// Leaves kind untouched when it returns false, so the result must be tested before kind is used.
bool XCTLModuleComponent::getBindingKind (const XDSPParameterID& id, BindingKind& kind)
{
    if (dynamic_cast<const XDSPTavrinParameterID*> (&id) != nullptr)
        kind = BindingKind::device;
    else if (dynamic_cast<const XDSP3rdPartyParameterID*> (&id) != nullptr)
        kind = BindingKind::thirdParty;
    else if (dynamic_cast<const XDSPGenericParameterID*> (&id) != nullptr)
        kind = BindingKind::generic;
    else
        return false;

    return true;
}

std::unique_ptr<XDSPParameterID> XCTLModuleComponent::createParameterID (BindingKind kind) const
{
    switch (kind)
    {
        case BindingKind::device:       return std::make_unique<XDSPTavrinParameterID>();
        case BindingKind::thirdParty:   return std::make_unique<XDSP3rdPartyParameterID>();
        case BindingKind::generic:      return std::make_unique<XDSPGenericParameterID>();
    }

    // Reached when kind holds a value outside the enumeration; callers therefore check for null.
    return {};
}

std::unique_ptr<XDSPParameterID> XCTLModuleComponent::copyParameterID (const XDSPParameterID& source) const
{
    // Left without a value because getBindingKind fills it, and the failure path returns before it
    // is read.
    BindingKind kind;

    if (! getBindingKind (source, kind))
        return {};

    auto copy = createParameterID (kind);

    if (copy != nullptr)
    {
        // The copy is made in two steps, an empty ID of the same kind and then its content,
        // because the source is known here only by its base type.
        copy->XcopyFrom (source);
        copy->XgetUniqueKey();
    }

    return copy;
}
