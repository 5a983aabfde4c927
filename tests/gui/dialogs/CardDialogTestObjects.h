#pragma once

#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XScopedDefinitionLibraries.h"
#include "compile/XSchematicContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    IO boards and rack models for the card dialogs, and a fixture that loads
    them and makes project rack devices of them.
*/
namespace CardDialogDefinitions
{
    // IO boards.
    constexpr int audioIn8 = 600100;         ///< AIN8 "Audio In 8": 8 analog inputs
    constexpr int audioIn4 = 600101;         ///< AIN4 "Audio In 4": 4 analog inputs
    constexpr int audioOut8 = 600102;        ///< AOUT8 "Audio Out 8"
    constexpr int audioIn8At96 = 600103;     ///< AIN8_96: 96 kHz only
    constexpr int audioIn4At48 = 600104;     ///< AIN4_48: 48 kHz only
    constexpr int audioIn8Plus = 600105;     ///< AIN8_PLUS: stands in for AIN8
    constexpr int dante48 = 601000;          ///< DANTE_48: 48 kHz only
    constexpr int dante96 = 601001;          ///< DANTE_96: 96 kHz only

    inline const char* const boards =
        "<DEFINITION ID=\"600100\" NAME=\"AIN8\" DESC=\"Audio In 8\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"8\"/></DEFINITION>"
        "<DEFINITION ID=\"600101\" NAME=\"AIN4\" DESC=\"Audio In 4\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"4\"/></DEFINITION>"
        "<DEFINITION ID=\"600102\" NAME=\"AOUT8\" DESC=\"Audio Out 8\" IOFIX=\"TRUE\"><IO G_3_T_4_OUT=\"8\"/></DEFINITION>"
        "<DEFINITION ID=\"600103\" NAME=\"AIN8_96\" DESC=\"Audio In 8, 96 kHz\" IOFIX=\"TRUE\" SUPPORT_RATE=\"1\">"
        "<IO G_3_T_4_IN=\"8\"/></DEFINITION>"
        "<DEFINITION ID=\"600104\" NAME=\"AIN4_48\" DESC=\"Audio In 4, 48 kHz\" IOFIX=\"TRUE\" SUPPORT_RATE=\"0\">"
        "<IO G_3_T_4_IN=\"4\"/></DEFINITION>"
        "<DEFINITION ID=\"600105\" NAME=\"AIN8_PLUS\" DESC=\"Audio In 8 Plus\" IOFIX=\"TRUE\" AFFELIATES=\"600100 600101\">"
        "<IO G_3_T_4_IN=\"8\"/></DEFINITION>"
        "<DEFINITION ID=\"601000\" NAME=\"DANTE_48\" DESC=\"Dante 48 kHz\" IOFIX=\"TRUE\" SUPPORT_RATE=\"0\">"
        "<IO G_3_T_2_IN=\"8\" G_3_T_2_OUT=\"8\"/></DEFINITION>"
        "<DEFINITION ID=\"601001\" NAME=\"DANTE_96\" DESC=\"Dante 96 kHz\" IOFIX=\"TRUE\" SUPPORT_RATE=\"1\">"
        "<IO G_3_T_2_IN=\"4\" G_3_T_2_OUT=\"4\"/></DEFINITION>";

    // Rack models (type identifiers of the rack DSP and rack control classes).
    /** DSP: 6 slots, a Dante slot, SCHEDULER and CONTROLLER, at most 12 analog inputs. */
    constexpr int sixSlotDSP = 701009;
    /** DSP: 2 slots of AIN4, SCHEDULER only, no Dante slot. */
    constexpr int twoSlotDSP = 701010;
    /** DSP: 8 slots and a Dante slot, for the physical side of the warning. */
    constexpr int eightSlotDSP = 701011;
    /** A rack control device (no sampling rate): 2 slots of AIN8, AIN8_96 or AIN4_48. */
    constexpr int rackControl = 701012;
    /** A rack DSP class without a definition. */
    constexpr int undefinedDSP = 701016;

    inline const char* const racks =
        "<DEFINITION ID=\"701009\" NAME=\"Six Slot DSP\" DESC=\"Six Slot DSP\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"6\""
        " SLOT_TYPE=\"AIN8 AIN4 AOUT8 AIN8_96 AIN4_48\" DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE_48 DANTE_96\""
        " SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\" MAX_ANALOG_IN=\"12\"/>"
        "<DEFINITION ID=\"701010\" NAME=\"Two Slot DSP\" DESC=\"Two Slot DSP\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\""
        " SLOT_TYPE=\"AIN4\" SCHEDULER=\"TRUE\"/>"
        "<DEFINITION ID=\"701011\" NAME=\"Eight Slot DSP\" DESC=\"Eight Slot DSP\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\""
        " SLOT_TYPE=\"AIN8 AIN4 AOUT8 AIN8_PLUS\" DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE_48 DANTE_96\"/>"
        "<DEFINITION ID=\"701012\" NAME=\"Rack Control\" DESC=\"Rack Control\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\""
        " SLOT_TYPE=\"AIN8 AIN8_96 AIN4_48\"/>";
}

/** The definitions above, the answers to the boxes, the texts as rows, and a GUI. */
struct CardDialogFixture
{
    /** A project rack device of the type (owned by the fixture); with a rate,
        a DSP device gets a schematic at that sampling-rate class. */
    XCardConnectivityComponent* makeDevice (int typeID, int rateClass = -1)
    {
        auto created = XBaseObject::XcreateObject (typeID);
        auto* device = dynamic_cast<XCardConnectivityComponent*> (created.get());

        if (device == nullptr)
            return nullptr;

        if (auto* rackDSP = dynamic_cast<XDravikDSPDevice*> (device); rackDSP != nullptr && rateClass >= 0)
        {
            auto schematic = XBaseObject::XcreateObject (XSchematicContainer::typeID, rackDSP);

            if (schematic != nullptr)
                rackDSP->XaddChild (std::move (schematic));

            rackDSP->XsetSamplingRate (rateClass);
        }

        device->XreConstructIOPointsFromDefinition();
        devices.push_back (std::move (created));
        return device;
    }

    static const XDravikDeviceDefinition* definitionOf (int typeID)
    {
        return dynamic_cast<const XDravikDeviceDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (typeID));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
        { "TavrinIOBoardConf_xml", CardDialogDefinitions::boards },
        { "TavrinDravikDeviceComponentConf_xml", CardDialogDefinitions::racks } } };
    XFakeTextLookup texts;
    XFakeMessageBoxPresenter boxes;
    std::vector<std::unique_ptr<XBaseObject>> devices;
};
