#pragma once

#include "model/XBaseObject.h"
#include "foundation/ReentrantListenerList.h"
#include "model/XBOMItem.h"

#include <juce_events/juce_events.h>

#include <memory>

class XComponent;
class XIO;
class XObjectDefinition;

/**
    Told when a component is deleted: canvas objects register with the model
    component they show, set-up screens with the device they edit. A listener
    may unregister itself (or others) while it is being told.
*/
class XComponentDestroyedListener
{
public:
    virtual ~XComponentDestroyedListener() = default;

    /** The component is being deleted; only its identity may be used. */
    virtual void XcomponentDestroyed (XComponent* component) = 0;
};

//==============================================================================
/**
    The base of every model object that the user places, names, edits and
    saves: devices, modules, system components, IO points and links, panel
    controls and drawings, presets and, through the named component, every
    container.

    Beyond the object base it holds the object's definition (found by type
    identifier when the factory initialises it; not owned), an owner component
    through which a component finds its device, a modified flag with change
    notification through the framework's change broadcaster, the model text,
    the manufacturer text and the non-editable mark, and the listeners told
    when it is deleted.

    Saved to XML (after DEF_ID): COMP_ID when not 0, DISPLAY_ORDER when 0 or
    more, NON_EDITABLE="TRUE" when set, O_MODEL and O_MANUFACTURER when not
    empty (entity-encoded). The modified flag, definition and owner are not
    saved.

    Change notification: a change message is posted only while the component
    has change listeners; at most one is pending at a time, and one still
    pending when the component is deleted is never delivered. Listeners are
    called on the message thread.

    Requests that a component cannot answer itself (module presets, device
    queries, IO-point labels) climb the parent chain until a class answers
    them; without one the neutral answer of each operation is given.

    Thread: the message thread, or a thread holding the message-manager lock.
    Owned by its container (or by whoever made it); owns none of the objects
    it refers to. Whoever only shows it (the property sheet) holds it by a
    juce::WeakReference, which is cleared as the component part goes.
    Failures are a false or null result with a log line.
*/
class XComponent : public XBaseObject,
                   public juce::ChangeBroadcaster,
                   public juce::ChangeListener,
                   public juce::ActionListener
{
public:
    XComponent();

    /** Tells the destroyed-listeners first, the last registered first. */
    ~XComponent() override;

    //==============================================================================
    // Object operations.

    /** Finds the definition by type identifier, takes XgetOwnerComponent as
        owner, clears the flags and the two texts, then resets the object
        base. The component identifier stays. */
    void XobjectInitialize() override;

    /** The object base's copy; then, when the target is a component, the
        definition, the non-editable mark and the two texts. The modified
        flag, owner and listeners stay the target's own. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** Reads COMP_ID (low 16 bits), DISPLAY_ORDER (absent: -1), NON_EDITABLE
        (only "TRUE" sets it), O_MODEL and O_MANUFACTURER. Always true. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** Row 0 (the component identifier), then row 2, read-only: the
        definition's description, or "Unknown" without a definition. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Row 20 sets the manufacturer text, row 42 the model text; true and
        marked modified when the text changed, false when it is the same or the
        row is another. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    // Component operations: what every component answers, and what subclasses
    // replace.

    /** Numbers a bill-of-material entry and files it. A null entry logs
        "XComponent::XfillBOMList: null bomData" and clears added. Otherwise
        one is added to the equipment counter (asEquipment) or the cable
        counter, the entry takes both counters as its numbers, and with add set
        it moves into the list (item becomes null) and added is set. Without
        add the entry stays with the caller. Subclasses fill their texts first. */
    virtual void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                               juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                               int& equipmentCounter, int& cableCounter);

    /** Whether the editors may delete or copy the component; true here. */
    virtual bool XisRemovable();
    virtual bool XisCopyable();

    /** Sets the modified flag (posting a change message when it is now set)
        and, only when the flag changed, passes the same call to the parent. */
    virtual void XsetModified (bool flag);

    /** Module preset and device requests, forwarded to the parent component;
        answered by the project. Without an answering ancestor: false or 0. */
    virtual bool XisModulePresetNameAvailable (juce::uint16 deviceComponentID, const juce::String& name);
    virtual int XgetModulePresetCount (juce::uint16 deviceComponentID);
    virtual bool XaddModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                                   const juce::String& name);
    virtual bool XremoveModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID);
    virtual bool XqueryDevices (const juce::String& controlAddress, juce::String& message);

    /** Sets the modified flag and posts a change message when it is now set;
        the parent is not told. Returns whether the flag changed. Classes that
        own parts pass the flag on to them. */
    virtual bool XsetModifiedState (bool flag);

    /** Asks for a change broadcast; forwarded to the parent here (nothing
        without one), answered by the first sizable component. */
    virtual void XbroadcastChange();

    /** IO-point label requests, forwarded to the parent component; without an
        answering ancestor validate and set give false, sync gives true. */
    virtual bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                        const juce::String& label, juce::String& errorText);
    virtual bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                                   const juce::String& label);
    virtual bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label);

    /** The component this one belongs to, as decided by the class: null here,
        the parent for sizable components. Stored as owner at initialisation. */
    virtual XComponent* XgetOwnerComponent();

    /** The component identifier of the device this component belongs to: the
        owner's answer, 0 without owner. */
    virtual juce::uint16 XgetDeviceComponentID();

    /** Removes every link of the component; nothing here. */
    virtual void XremoveAllLinks();

    /** Stores the owner component. */
    virtual void XsetOwnerComponent (XComponent* newOwner);

    //==============================================================================
    /** Another broadcaster this component listens to has changed: the
        component is marked modified and posts its own change message; the
        parent is not told. Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Logs "XComponent::actionListenerCallback: Unhandled Action:" and the message. */
    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    /** The definition (not owned), or null. */
    XObjectDefinition* XgetDefinition() const noexcept      { return definition; }

    /** The definition's name, or the empty text without a definition. */
    juce::String XgetDefinitionName() const;

    bool XisModified() const noexcept                        { return modified; }
    bool XisEditable() const noexcept                        { return ! nonEditable; }

    const juce::String& getModelText() const noexcept        { return modelText; }
    const juce::String& getManufacturerText() const noexcept { return manufacturerText; }

    /** The same as XsetModifiedState of this class, whatever a subclass makes of
        that slot: for editors and panels that change the component alone. */
    bool xsetModifiedFlag (bool flag);

    /** Posts the component's change message when it has change listeners. */
    static void xsendChangeMessage (XComponent* component);

    /** Adds a listener unless it is null or already registered. */
    void XaddComponentDestroyedListener (XComponentDestroyedListener* listener);

    /** Removes the listener's registration; nothing when it has none. */
    void XremoveComponentDestroyedListener (XComponentDestroyedListener* listener);

    /** The project container (as its component part) when this component is
        the project or lies below it; null otherwise. */
    XComponent* XfindProjectContainer();

protected:
    /** The parent viewed as a component, or null. */
    XComponent* getParentComponent() const noexcept;

    /** The stored owner component, or null. */
    XComponent* getOwner() const noexcept                    { return owner; }

    /** Stores the component's own flag and posts a change message when the
        flag is now set; returns whether it changed. Tells nobody else. */
    bool storeModifiedFlag (bool flag);

    /** Marks the component as one the editors may not change (saved as
        NON_EDITABLE): for classes that are never edited by hand. */
    void setNonEditable (bool shouldBeNonEditable) noexcept   { nonEditable = shouldBeNonEditable; }

private:
    bool modified = false;
    XObjectDefinition* definition = nullptr;
    XComponent* owner = nullptr;
    juce::String modelText;
    juce::String manufacturerText;
    bool nonEditable = false;
    ReentrantListenerList<XComponentDestroyedListener> destroyedListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XComponent)
};
