#pragma once

#include "containers/XContainerClasses.h"
#include "containers/XDanteConnectionDetailContainer.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XSystemViewClasses.h"
#include "model/XModelClasses.h"

#include "XFakeDiscoveredDevice.h"
#include "XScopedDefinitionLibraries.h"
#include "XScopedTextTables.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

/** The GUI, the English texts, a settings folder, the custom master card and
    the factory's model, device and canvas classes: what the Dante view needs. */
class DanteViewWorld : public ::testing::Test
{
protected:
    DanteViewWorld()
    {
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterDeviceClasses();
            XregisterCanvasClasses();
            XregisterSystemViewClasses();
            return true;
        }();
        juce::ignoreUnused (registered);

        XGUIStyle::XbuildSharedResources();
    }

    ~DanteViewWorld() override  { XGUIStyle::XreleaseSharedResources(); }

    /** Whether any pixel of the area has the colour. */
    static bool showsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;

        return false;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;
    XSettingsSandbox sandbox;
    XScopedDefinitionLibraries libraries { "TavrinIOBoardConf_xml",
        "<DEFINITION ID=\"600000\" NAME=\"CUSTOM_MASTER\" DESC=\"Custom Master Board\" MASTER=\"TRUE\"/>" };
};

//==============================================================================
/** A Dante connection-detail container whose devices are mapped to scripted
    Dante boxes (no registry needed), for the editors on their own. */
class DanteDetailDevices : public DanteViewWorld
{
protected:
    /** A detail device named after its box, with that many channels; each
        receive channel's subscription text is taken from the list in turn. */
    XDanteConnectionDetailDevice& addDevice (const juce::String& name, int receive, int transmit,
                                             const juce::StringArray& subscriptions = {})
    {
        auto& box = *boxes.add (new XFakeDiscoveredDevice ((juce::uint64) (0x100 + boxes.size())));
        box.proxyOnline = 1;
        box.family = DiscoveredDevice::Family::dante;
        box.danteCapable = true;
        box.danteName = name;
        box.danteInputs = receive;
        box.danteOutputs = transmit;
        juce::StringArray receiveNames, transmitNames, connections;

        for (int i = 0; i < 128; ++i)
        {
            receiveNames.add ("In " + juce::String (i + 1));
            transmitNames.add ("Out " + juce::String (i + 1));
            connections.add (subscriptions[i]);
        }

        box.receiveNames = receiveNames;
        box.transmitNames = transmitNames;
        box.transmitLabels = juce::StringArray();
        box.receiveConnections = connections;

        auto created = XBaseObject::XcreateObject (702000, &container, static_cast<DiscoveredDevice*> (&box));
        auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (created.get());
        EXPECT_NE (device, nullptr);
        device->XsetCustomMasterCardConfig (-1, receive, transmit);
        device->XsetName (name);
        container.XaddChild (std::move (created));
        return *device;
    }

    // The boxes outlive the devices mapped to them.
    juce::OwnedArray<XFakeDiscoveredDevice> boxes;
    XDanteConnectionDetailContainer container;
};
