#pragma once

#include "containers/XDSPBaseDevice.h"
#include "model/XUniqueName.h"

class XBaseDevice;
class XIO;
class XNamedComponent;
class XSchematicContainer;

/**
    The DSP device services as the rack DSP, compact DSP and console devices
    share them: each is a walk over the device's schematic children (in child
    order) and hands the work to the schematic's module services. The device
    class takes this as its XDSPBaseDevice base and implements the design-file
    services itself.

    Keeps the state the services need: the registry of third-party control
    names of all modules (names compare by their upper-case form) and the
    count of entries. A device loaded from a file rebuilds both with
    rebuildThirdPartyControlState() before any add or remove; entries that
    come from elsewhere (a paste, an undo, a copy of the device, an imported
    design) settle them with settleThirdPartyControlNames(), which also gives
    a copied entry whose name is taken a free one.

    Owned by (and part of) its device, which it reads through the references
    given at construction; they must stay valid as long as the services.
    Message thread only. Writes no log of its own: refusals of the modules
    are logged by them and end a walk with false, keeping what was done.
*/
class DSPDeviceServices : public XDSPBaseDevice
{
public:
    /** The device as the device interface (children, mapped physical device,
        component identifier) and as the named component whose name tags
        collected entries. Neither is used during construction. */
    DSPDeviceServices (XBaseDevice& device, XNamedComponent& namedDevice);
    ~DSPDeviceServices() override;

    juce::String XgetModuleName (juce::uint16 moduleComponentID) override;
    juce::String XgetParameterName (juce::uint16 moduleComponentID, int parameterNumber) override;
    void XgetParameterRange (juce::uint16 moduleComponentID, int parameterNumber, double& maximum,
                             double& minimum, int& rawMaximum, int& rawMinimum, juce::String& unit) override;

    /** Every schematic applies the preset; always true. */
    bool XapplyPreset (int presetNumber) override;

    /** The recall of the mapped unit, answered through the recall under the
        mapped device's name; nothing mapped: no part in it, true. */
    bool recallPreset (int presetNumber, PresetRecall& recall) override;

    bool XhasModulePreset (int presetNumber) override;
    bool XhasModule3rdPartyControls() override;
    bool XsetCurrentValueToPreset (int presetNumber) override;
    bool XcopyPreset (int sourcePresetNumber, int targetPresetNumber) override;
    bool XremoveModulePresets (int presetNumber) override;

    bool XisModule3rdPartyControlNameFree (const juce::String& name) override;
    void XcountModule3rdPartyControls (int& count) override;
    void XcollectModule3rdPartyControlNames() override;
    void XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& list) override;
    void XcollectPresetParameterList (juce::Array<XModulePresetValue*>& list, int presetNumber) override;

    int XgetModule3rdPartyControlCount() override;
    bool XaddModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID, const juce::String& name) override;
    bool XremoveModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID) override;
    void settleThirdPartyControlNames() override;

    //==============================================================================
    /** After a load: the count set to 0 and recounted, then the registry rebuilt. */
    void rebuildThirdPartyControlState();

    /** The device's schematic children in child order. */
    juce::Array<XSchematicContainer*> getSchematics() const;

    /** The first child when it is a schematic, else null. */
    XSchematicContainer* getFirstSchematic() const;

protected:
    //==============================================================================
    // Shared by the devices' design import and point-label overrides.

    /** After a design import: the project names every unnamed preset that a
        DSP device of it now uses. Nothing outside a project. */
    void rebuildProjectPresetNames();

    /** The first schematic that takes a device point's label: the rack
        family's physical IO card modules, or the compact family's IO
        modules. */
    enum class LabelTarget { physicalIOCardModule, ioModule };

    /** A label set on one of the device's own input or output points goes to
        the first schematic, addressed by the point's kind, direction and
        ordinal among the device's points of that kind and direction. In/out
        points and points of other components are not mirrored. True. */
    bool mirrorPointLabelToSchematic (const XIO* point, const juce::String& label, LabelTarget target);

    /** A label arriving from the schematic for a kind, direction and ordinal
        (the described point's type, direction and number) is stored on the
        device's matching point and the device's change message is sent.
        Nothing for one of the device's own points or no match. True. */
    bool takePointLabelFromSchematic (const XIO* describedPoint, const juce::String& label);

    /** The point's ordinal among the device's points of its kind and
        direction; -1 when it is not one of the device's input or output points. */
    int getPointOrdinal (const XIO& point) const;

    /** The device's point of that kind and direction (XIO::input or
        XIO::output) with that ordinal, or null. */
    XIO* findPointByOrdinal (int pointType, int direction, int ordinal) const;

    /** The devices' update from their unit: every schematic rereads its
        current values from the mapped device when it is an online unit of the
        device's family (the caller's test); true when there is nothing to
        read, false when a schematic fails. */
    bool rereadCurrentValuesFromUnit (bool mappedToOnlineUnit);

    /** The preset recall on the mapped physical device, which gives the
        answer (when there is one) once its device confirmed or failed it: a
        rack DSP unit answers its recall (false without its proxy); no mapped
        device, or one of another class, gives true and sends nothing. The
        compact device recalls differently and overrides this. */
    virtual bool recallPresetOnDevice (int presetNumber, PresetRecall::Answer::Ptr answer);

    XBaseDevice& serviceDevice;
    XNamedComponent& serviceNamedDevice;

private:
    XUniqueName thirdPartyControlNames;
    int thirdPartyControlCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSPDeviceServices)
};
