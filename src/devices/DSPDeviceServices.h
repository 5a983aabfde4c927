#pragma once

#include "containers/XDSPBaseDevice.h"
#include "model/XUniqueName.h"

class XBaseDevice;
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
    rebuildThirdPartyControlState() before any add or remove.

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

    /** On the device: the recall of the mapped unit (recallPresetOnDevice);
        in the project: every schematic applies the preset, always true. */
    bool XapplyPreset (bool onDevice, int presetNumber) override;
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

    //==============================================================================
    /** After a load: the count set to 0 and recounted, then the registry rebuilt. */
    void rebuildThirdPartyControlState();

    /** The device's schematic children in child order. */
    juce::Array<XSchematicContainer*> getSchematics() const;

    /** The first child when it is a schematic, else null. */
    XSchematicContainer* getFirstSchematic() const;

protected:
    /** The preset recall on the mapped physical device: a rack DSP unit
        answers its recall (false without its proxy); no mapped device, or
        one of another class, gives true and sends nothing. The compact
        device recalls differently and overrides this. */
    virtual bool recallPresetOnDevice (int presetNumber);

    XBaseDevice& serviceDevice;
    XNamedComponent& serviceNamedDevice;

private:
    XUniqueName thirdPartyControlNames;
    int thirdPartyControlCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSPDeviceServices)
};
