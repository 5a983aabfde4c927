#pragma once

#include "containers/PresetRecall.h"

#include <juce_core/juce_core.h>

struct XDSP3rdPartyControlEntry;
class XModulePresetValue;

/**
    The interface of the project devices that carry DSP schematics (the rack
    DSP, compact DSP and console devices), taken as a further base beside the
    component chain and XBaseDevice. Callers reach it by a dynamic cast of the
    device, as a rule after asking XBaseDevice::XisDSPDevice.

    Each service is a walk over the device's schematics and their modules:
    presets (slots 0 to 199 per module; a number of 200 or more, -1 included,
    names no slot), third-party control entries (keyed by the parameter's four
    address bytes, MT most significant; key -1 stands for all entries of a
    module; module identifier 0 for every module), and the design file.

    Pure: no state, no defaults. The devices implement it; the lists it fills
    hold records of the schematic library and are owned by the caller. Message
    thread only. Refusals are answered with false; nothing is rolled back.
*/
class XDSPBaseDevice
{
public:
    virtual ~XDSPBaseDevice() = default;

    virtual bool XexportSchematic (const juce::File& targetFile) = 0;

    /** Replaces the design by the one in the file. A refusal answers false
        with the reason in the message; an import that left out links of the
        file that could not stand answers true with a message saying so; any
        other import answers true with an empty message. */
    virtual bool XimportSchematic (const juce::File& sourceFile, juce::String& message) = 0;

    /** Lookups in the first child when it is a schematic; empty text, or the
        outputs left as they were, otherwise. */
    virtual juce::String XgetModuleName (juce::uint16 moduleComponentID) = 0;
    virtual juce::String XgetParameterName (juce::uint16 moduleComponentID, int parameterNumber) = 0;
    virtual void XgetParameterRange (juce::uint16 moduleComponentID, int parameterNumber, double& maximum,
                                     double& minimum, int& rawMaximum, int& rawMinimum, juce::String& unit) = 0;

    /** Applies the preset to the project's modules. The mapped device is
        asked only through recallPreset, which waits for the device's word. */
    virtual bool XapplyPreset (int presetNumber) = 0;

    /** Recalls the preset on the mapped device, which answers through the
        recall once the device confirmed or failed it (PresetRecall::ask); a
        device mapped to nothing takes no part. False when the recall was
        refused before anything was sent. */
    virtual bool recallPreset (int presetNumber, PresetRecall& recall) = 0;
    virtual bool XhasModulePreset (int presetNumber) = 0;
    virtual bool XhasModule3rdPartyControls() = 0;
    virtual bool XsetCurrentValueToPreset (int presetNumber) = 0;
    virtual bool XcopyPreset (int sourcePresetNumber, int targetPresetNumber) = 0;
    virtual bool XremoveModulePresets (int presetNumber) = 0;

    virtual bool XisModule3rdPartyControlNameFree (const juce::String& name) = 0;

    /** Adds the entries of every module to the count (not reset first). */
    virtual void XcountModule3rdPartyControls (int& count) = 0;

    /** Rebuilds the device's name registry from the modules' entries. */
    virtual void XcollectModule3rdPartyControlNames() = 0;

    /** Every entry, numbered 1, 2, 3 ... in walk order, inserted at its sorted place. */
    virtual void XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& list) = 0;

    /** The values of the preset of every module that holds one, inserted sorted. */
    virtual void XcollectPresetParameterList (juce::Array<XModulePresetValue*>& list, int presetNumber) = 0;

    virtual int XgetModule3rdPartyControlCount() = 0;
    virtual bool XaddModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID,
                                            const juce::String& name) = 0;
    virtual bool XremoveModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID) = 0;

    /** Rebuilds the name registry and the entry count from the modules, as a
        load does, but first gives an entry whose name an entry before it in
        walk order already has the next free name. For entries that came from
        elsewhere: a module pasted or brought back by an undo, the device
        copied, a design imported. The modules renamed are marked modified. */
    virtual void settleThirdPartyControlNames() = 0;
};
