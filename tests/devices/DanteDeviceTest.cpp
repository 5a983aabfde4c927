/*
 * Checks XDanteDevice from channel counts and point labels through panel documents to its control
 * protocol. Each test installs its definitions before it creates a device, because the
 * definition's attributes decide what the device offers. Count notifications are posted to the
 * message thread, so those tests dispatch messages before they look at the points, while the
 * direct calls take effect at once. The later tests swap in fakes for the protocol engine, the
 * text lookup and the discovered device, and undo the service's state when they end.
 */
#include "XDeviceTestObjects.h"
#include "XFakeGenericProtocolEngine.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include "devices/XDanteDevice.h"
#include "foundation/MessageThreadMailbox.h"
#include "model/XGenericProtocolDefinition.h"
#include "services/XGenericDSPService.h"
#include "protocol/XGenericFieldBuffer.h"

#include <thread>

namespace
{
    constexpr int danteBox = 701002;
    constexpr int danteKind = 2;        // network audio points
    constexpr int interfaceKind = 9;

    // The extra definition follows the shared rack definitions. Its CONF_MAP attribute is what
    // lets the device report the status of the device it is mapped to.
    const juce::String danteDocument = juce::String (DeviceTestDefinitions::rackDevices)
        + "<DEFINITION ID=\"701002\" NAME=\"Dante Box\" DESC=\"Dante Box\" MANUFACTURER=\"Acme\" CONF_MAP=\"TRUE\"/>";

    // Cuts the shared boards up to and including the first definition that ends in this marker,
    // which removes the custom master. If the marker's spelling changed in the shared text, JUCE
    // would return an empty string and no board at all would be left.
    const juce::String boardsWithoutCustomMaster = juce::String (DeviceTestDefinitions::boards)
                                                       .fromFirstOccurrenceOf ("MASTER=\"TRUE\"/>", false, false);

    // Points of several kinds share one list, so its size alone says nothing about the Dante
    // channels. Null entries are skipped.
    int countOfKind (const juce::OwnedArray<XIO>& points, int kind)
    {
        int count = 0;

        for (auto* point : points)
            if (point != nullptr && point->getPointType() == kind)
                ++count;

        return count;
    }

    struct DanteFixture : DeviceFixture
    {
        DanteFixture() : DeviceFixture (danteDocument)
        {
            // The fake must be configured and registered before the device is added with it as its
            // mapped device.
            physical.danteCapable = true;
            physical.danteInterfaces = 2;
            registry.add (physical);
            device = add<XDanteDevice> (danteBox, &physical);
        }

        XFakeDiscoveredDevice physical { 101 };
        XDanteDevice* device = nullptr;
    };
}

TEST (DanteDevice, ChannelCountsFromAnotherThreadRebuildTheNetworkAudioPointsOnTheMessageThread)
{
    DanteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    EXPECT_EQ (fixture.device->XgetNetworkViewGUIObjectID(), 410007);
    fixture.physical.proxyOnline = 2;
    EXPECT_EQ (fixture.device->XgetMappedDeviceStatus(), 2) << "its definition asks for a mapping";

    // The counts are inputs first, then outputs: 16 and 8 must become 16 input points and 8 output
    // points.
    std::thread announcer ([&] { fixture.device->XdanteDeviceIOCountChanged (16, 8); });
    announcer.join();
    // The announcing thread has already ended here, so a count of 0 shows that the work was posted
    // and not done in the call.
    EXPECT_EQ (countOfKind (fixture.device->getInputPoints(), danteKind), 0) << "not before the message thread runs it";

    dispatchPendingMessages();
    EXPECT_EQ (countOfKind (fixture.device->getInputPoints(), danteKind), 16);
    EXPECT_EQ (countOfKind (fixture.device->getInputPoints(), interfaceKind), 2) << "the mapped device's interfaces";
    EXPECT_EQ (countOfKind (fixture.device->getOutputPoints(), danteKind), 8);

    // Zero is a valid count: it removes the Dante points of the previous configuration instead of
    // being ignored.
    fixture.device->XdanteDeviceIOCountChanged (0, 0);
    dispatchPendingMessages();
    EXPECT_EQ (countOfKind (fixture.device->getInputPoints(), danteKind), 0);
    EXPECT_EQ (countOfKind (fixture.device->getOutputPoints(), danteKind), 0);
}

TEST (DanteDevice, ANotificationForADeviceThatIsGoneIsDropped)
{
    DanteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    // The weak reference becomes null when the device is destroyed, which proves that the posted
    // notification really has no target left. Otherwise the test could pass with the device still
    // alive.
    const juce::WeakReference<XDanteDevice> watched (fixture.device);

    // The notification is posted while the device exists and stays pending during the removal;
    // dispatching in between would deliver it and miss the case.
    fixture.device->XdanteDeviceIOCountChanged (4, 4);
    fixture.project.XremoveChild (fixture.device);
    ASSERT_EQ (watched.get(), nullptr) << "the removal deleted the device";

    // Posted calls run in order: once this one has run, the notification has been delivered.
    XLogCapture log;
    bool laterCallRan = false;
    MessageThreadMailbox::post ([&laterCallRan] { laterCallRan = true; });
    ASSERT_TRUE (runUntil ([&] { return laterCallRan; }, 5000));

    EXPECT_EQ (fixture.project.XgetChildCount(), 0);
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
}

TEST (DanteDevice, WithoutTheCustomMasterDefinitionThePointsStay)
{
    // The libraries are replaced before anything is created and, being declared first, are
    // restored last, after the device and the project are gone.
    XScopedDefinitionLibraries libraries (std::map<juce::String, juce::String> {
        { "TavrinIOBoardConf_xml", boardsWithoutCustomMaster },
        { "TavrinDravikDeviceComponentConf_xml", danteDocument } });
    XDeviceHolder project;
    auto created = XBaseObject::XcreateObject (danteBox, &project, nullptr);
    auto* device = dynamic_cast<XDanteDevice*> (created.get());
    ASSERT_NE (device, nullptr);
    const auto inputsBefore = device->getInputPoints().size();
    // Capture starts after the device was created, so the expected message can only come from the
    // configuration call.
    XLogCapture log;

    EXPECT_FALSE (device->XsetCustomMasterCardConfig (0, 16, 8));
    EXPECT_TRUE (log.hasMessage ("XCardConnectivityComponent::XsetCustomMasterCardConfig: "
                                 "Cannot obtain custom master card definition"));
    // A failed configuration must leave the list as it was, so the definition has to be obtained
    // before old points are removed.
    EXPECT_EQ (device->getInputPoints().size(), inputsBefore);
}

TEST (DanteDevice, PointLabelsTakeTheChannelTextsBoundedByTheListsAndThePointCounts)
{
    DanteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // The direct call works without dispatching messages and gives four input and three output
    // points for the labels below.
    ASSERT_TRUE (fixture.device->XsetCustomMasterCardConfig (0, 4, 3));

    fixture.device->XsetInputPointLabels ({ "Vox", "   " });
    // Names come first and labels second. Output 0 has an empty label and falls back to "Tx 1",
    // output 1 takes "Main" over "Tx 2", and output 2 lies past the end of the labels and falls
    // back to "Tx 3".
    fixture.device->XsetOutputPointLabels ({ "Tx 1", "Tx 2", "Tx 3" }, { "", "Main" });

    auto& inputs = fixture.device->getInputPoints();
    auto& outputs = fixture.device->getOutputPoints();
    EXPECT_EQ (inputs[0]->getLabel(), "Vox");
    EXPECT_EQ (inputs[1]->getLabel(), "") << "a blank name";
    EXPECT_EQ (inputs[2]->getLabel(), "") << "beyond the list";
    EXPECT_EQ (outputs[0]->getLabel(), "Tx 1") << "an empty label gives the name";
    EXPECT_EQ (outputs[1]->getLabel(), "Main");
    EXPECT_EQ (outputs[2]->getLabel(), "Tx 3");
    // Taking over channel texts does not count as an edit of the project.
    EXPECT_FALSE (fixture.device->XisModified());
}

TEST (DanteDevice, OnlyTheFirst128PointsTakeChannelTexts)
{
    DanteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // 200 points and 200 names both exceed the limit, so neither the list nor the point count can
    // be what stops the labelling at 128.
    ASSERT_TRUE (fixture.device->XsetCustomMasterCardConfig (0, 200, 200));
    ASSERT_EQ (countOfKind (fixture.device->getInputPoints(), danteKind), 200);

    juce::StringArray names;

    for (int i = 0; i < 200; ++i)
        names.add ("Ch " + juce::String (i));

    fixture.device->XsetInputPointLabels (names);
    // With no labels given, every output falls back to its name, so one expectation serves both
    // directions.
    fixture.device->XsetOutputPointLabels (names, {});

    for (auto* points : { &fixture.device->getInputPoints(), &fixture.device->getOutputPoints() })
    {
        int labelled = 0, index = 0;

        for (auto* point : *points)
        {
            // The index must count Dante points only, since the input list also holds the
            // interface points of the mapped device.
            if (point == nullptr || point->getPointType() != danteKind)
                continue;

            // The last labelled point is index 127 with "Ch 127"; index 128 and above must stay
            // empty.
            EXPECT_EQ (point->getLabel(), index < 128 ? "Ch " + juce::String (index) : juce::String()) << index;
            labelled += point->getLabel().isNotEmpty() ? 1 : 0;
            ++index;
        }

        EXPECT_EQ (labelled, 128);
    }
}

//==============================================================================
namespace
{
    constexpr int panelBox = 700057;        // CHILD as the case gives
    constexpr int controlledBox = 700058;   // CTL_MAP, CTL_PCOL as the case gives
    constexpr int udpProtocol = 2000001;
    constexpr int tcpProtocol = 2000002;
    constexpr int otherTcpProtocol = 2000003;

    // The attributes are inserted as they are, so the caller supplies complete, quoted and escaped
    // XML attributes, or an empty string for none.
    juce::String danteDefinition (int typeID, const juce::String& attributes)
    {
        return "<DEFINITION ID=\"" + juce::String (typeID) + "\" NAME=\"Dante " + juce::String (typeID)
               + "\" DESC=\"Dante\" MANUFACTURER=\"Acme\" " + attributes + "/>";
    }

    juce::String protocolDefinition (int id, int transport)
    {
        // Each protocol has a single device parameter, ID 0 with the default "Zone A". The tests
        // read it back as field 0 to tell a default from a loaded value.
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"Protocol " + juce::String (id)
               + "\" DESC=\"Protocol\" MANUFACTURER=\"Acme\" REMOTE_PORT=\"4998\" TRANSPORT=\"" + juce::String (transport)
               + "\"><DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Zone\" DEFAULT=\"Zone A\"></DEVICE_PARAM_ID>"
                 "</DEFINITION>";
    }

    // The two TCP definitions share transport and port and differ only in ID and name, so a clash
    // between them on one address comes from the protocol itself.
    const juce::String protocols = protocolDefinition (udpProtocol, 1) + protocolDefinition (tcpProtocol, 0)
                                   + protocolDefinition (otherTcpProtocol, 0);

    /** A Dante device of the type in a project whose only Dante definition is the one given. */
    struct DefinedDanteFixture : DeviceFixture
    {
        DefinedDanteFixture (int typeID, const juce::String& attributes)
            : DeviceFixture (juce::String (DeviceTestDefinitions::rackDevices) + danteDefinition (typeID, attributes),
                             protocols)
        {
            // Added without a discovered device, so a test that needs a mapping has to make it
            // itself.
            device = add<XDanteDevice> (typeID);
        }

        XDanteDevice* device = nullptr;
    };

    /** The control displays the factory makes, each knowing its panel. */
    struct DisplayDouble final : XBaseObject
    {
        XBaseObject* panel = nullptr;
    };

    XScopedClassRegistration displayRegistration()
    {
        return XScopedClassRegistration ("XControlDisplay", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            auto display = std::make_unique<DisplayDouble>();
            // A void pointer must be cast back to the type it was made from, so this relies on the
            // context being passed as an XBaseObject pointer.
            display->panel = static_cast<XBaseObject*> (context);
            return display;
        });
    }

    /** The generic DSP service with the fake engine (or none) while it lives;
        the service and its registrations go with it. */
    struct ScopedGenericService
    {
        explicit ScopedGenericService (bool withEngine)
        {
            // Without an engine the service gets null, which the push test uses to have a
            // registration refused.
            XGenericDSPService::getInstance().setProtocolEngine (withEngine ? &engine : nullptr);
        }

        ~ScopedGenericService()
        {
            // The engine is a member and dies after this body, so the service lets go of it first.
            // Deleting the instance then drops its registrations, which would otherwise reach the
            // next case and occupy the same address.
            XGenericDSPService::getInstance().setProtocolEngine (nullptr);
            XGenericDSPService::deleteInstance();
        }

        XFakeGenericProtocolEngine engine;
    };

    // Returns a pointer into the loaded definition, not a copy, so tests can compare it by address
    // with what the device reports. It is valid only while the definition library is installed,
    // and null for an unknown ID.
    const XGenericProtocolDescription* protocolDescription (int id)
    {
        auto* definition = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (id));
        return definition != nullptr ? &definition->XgetProtocolDescription() : nullptr;
    }
}

TEST (DanteDevice, ThePanelDocumentGivesOnePanelPerElementAndTheDisplaysFollowTheDisplayOrder)
{
    DefinedDanteFixture fixture (panelBox, "CHILD=\"dante-panels.v1.xml\"");
    ASSERT_NE (fixture.device, nullptr);
    EXPECT_TRUE (fixture.device->isNetworkAudioConfigurable()) << "its channel counts are offered as properties";
    // Writing the file after the device exists is early enough, because the document is read only
    // when the default child is created.
    writePanelFile ("dante-panels.v1.xml", "<DRAVIK_PANEL NAME=\"Front\"/><OTHER NAME=\"Skipped\"/><DRAVIK_PANEL NAME=\"Back\"/>");

    XLogCapture log;
    auto* answer = fixture.device->XcreateDefaultChild();
    ASSERT_NE (answer, nullptr);
    EXPECT_EQ (panelNames (*fixture.device), "Front,Back");
    // One call makes both panels and answers with the last of them; the OTHER element between them
    // gives none.
    EXPECT_EQ (dynamic_cast<XDravikControlPanelContainer*> (answer)->XgetName(), "Back");
    EXPECT_FALSE (log.getMessages().joinIntoString ("\n").contains ("XDanteDevice")) << log.getMessages().joinIntoString ("\n");

    // Moving "Back" to position 0 makes the display order differ from the order of creation, so
    // the page names below show which of the two is followed.
    fixture.device->XmoveChildDisplayOrder (answer, 0);
    // Must stay alive until the control panels have been created, since it supplies the class they
    // are made from.
    const auto displays = displayRegistration();
    juce::OwnedArray<XBaseObject> panels;
    juce::StringArray pageNames;
    int kind = -1;
    EXPECT_TRUE (fixture.device->XcreateObjectControlPanel (nullptr, kind, panels, pageNames));
    EXPECT_EQ (pageNames, juce::StringArray ("Back", "Front"));
    ASSERT_EQ (panels.size(), 2);
    EXPECT_EQ (dynamic_cast<DisplayDouble*> (panels[0])->panel, answer);
}

TEST (DanteDevice, APanelDocumentThatIsMissingOrWrongGivesNoPanel)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        const char* fileContent;    // written as panels.xml when not null
        // The type the file is stored as: the same content is found as type 4 but counts as
        // missing as type 3.
        int xmlType;
        const char* expectedLine;   // null: nothing logged
        const char* expectedPanels;
    };

    // In the broken panel case "Front" loads, "Broken" refers to an undefined component and stops
    // the loop, and "Back" is never reached. The call then answers null, yet "Front" stays in the
    // device.
    const Case cases[] =
    {
        { "no CHILD", "", "<DRAVIK_PANEL NAME=\"Front\"/>", 4, nullptr, "" },
        { "missing file", "CHILD=\"absent.xml\"", "<DRAVIK_PANEL NAME=\"Front\"/>", 4,
          "XDanteDevice::XcreateDefaultChild: Cannot locate panel config. Aborted!", "" },
        { "design file of type 3", "CHILD=\"panels.xml\"", "<DRAVIK_PANEL NAME=\"Front\"/>", 3,
          "XDanteDevice::XcreateDefaultChild: Cannot locate panel config. Aborted!", "" },
        { "a path", "CHILD=\"../panels.xml\"", "<DRAVIK_PANEL NAME=\"Front\"/>", 4,
          "XDanteDevice::XcreateDefaultChild: Invalid panel file name: ../panels.xml", "" },
        { "a broken panel", "CHILD=\"panels.xml\"",
          "<DRAVIK_PANEL NAME=\"Front\"/><DRAVIK_PANEL NAME=\"Broken\"><COMPONENT DEF_ID=\"7777777\"/></DRAVIK_PANEL>"
          "<DRAVIK_PANEL NAME=\"Back\"/>", 4, "XDanteDevice::XcreateDefaultChild: Error loading panel. Aborted!", "Front" },
        // The embedded resource "CAN_S4_xml" is read in place of the missing
        // file; it holds no rack control panel.
        { "an embedded document", "CHILD=\"CAN_S4.xml\"", nullptr, 4, nullptr, "" },
    };

    for (const auto& c : cases)
    {
        DefinedDanteFixture fixture (panelBox, c.attributes);
        ASSERT_NE (fixture.device, nullptr) << c.name;

        if (c.fileContent != nullptr)
        {
            writePanelFile ("panels.xml", c.fileContent, c.xmlType);
            // The copy in the parent folder makes "../panels.xml" a file that exists, so the path
            // case is refused for its name and not because nothing was found.
            ASSERT_TRUE (panelFile ("panels.xml").copyFileTo (panelFile ("..").getChildFile ("panels.xml"))) << c.name;
        }

        XLogCapture log;
        EXPECT_EQ (fixture.device->XcreateDefaultChild(), nullptr) << c.name;
        EXPECT_EQ (panelNames (*fixture.device), c.expectedPanels) << c.name;

        if (c.expectedLine == nullptr)
        {
            // Other classes may log here; only a message from XDanteDevice counts as a failure.
            EXPECT_FALSE (log.getMessages().joinIntoString ("\n").contains ("XDanteDevice"))
                << c.name << ": " << log.getMessages().joinIntoString ("\n");
        }
        else
        {
            EXPECT_TRUE (log.hasMessage (c.expectedLine)) << c.name << ": " << log.getMessages().joinIntoString ("\n");
        }
    }
}

TEST (DanteDevice, TheProtocolsDeviceParametersAreMadeOnDemandSavedWithTheDeviceAndReadBack)
{
    DefinedDanteFixture fixture (controlledBox, "CTL_MAP=\"TRUE\" CTL_PCOL=\"" + juce::String (udpProtocol) + "\"");
    ASSERT_NE (fixture.device, nullptr);
    // Gives the device Dante points, so that the saved text contains the NA_ elements whose
    // position is compared further down.
    ASSERT_TRUE (fixture.device->XsetCustomMasterCardConfig (0, 2, 2));
    EXPECT_EQ (fixture.device->XgetControlProtocolDefinition(), protocolDescription (udpProtocol));
    // Has to run before XgetGenericProtocol, which creates the object. Asking for the definition
    // in the line above does not create it.
    EXPECT_FALSE (savedDevice (*fixture.device).contains ("DEV_ATTR")) << "none made before it is asked for";

    auto* protocol = fixture.device->XgetGenericProtocol();
    ASSERT_NE (protocol, nullptr);
    EXPECT_EQ (fixture.device->XgetGenericProtocol(), protocol) << "made once";
    juce::String zone;
    ASSERT_TRUE (protocol->XgetStringField (0, zone));
    EXPECT_EQ (zone, "Zone A");

    const auto text = savedDevice (*fixture.device);
    EXPECT_TRUE (text.startsWith ("\n<DANTE_DEVICE DEF_ID=\"700058\"")) << text;
    // Without any NA_ element lastIndexOf would give -1 and this check would hold for any
    // position.
    EXPECT_GT (text.indexOf ("<DEV_ATTR"), text.lastIndexOf ("<NA_")) << "after the points: " << text;
    EXPECT_TRUE (text.endsWith ("</DEV_ATTR>\n</DANTE_DEVICE>")) << text;

    XDeviceHolder reloaded;
    // Changing the saved value to "Zone B" tells a value read from the document from the
    // definition's default, which is still "Zone A".
    auto element = juce::parseXML ("<PROJECT>" + text.replace ("Zone A", "Zone B") + "</PROJECT>");
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (reloaded.XloadContainerXML (*element));
    int index = 0;
    auto* loaded = dynamic_cast<XDanteDevice*> (reloaded.XgetNextChild (index));
    ASSERT_NE (loaded, nullptr);
    ASSERT_NE (loaded->XgetGenericProtocol(), nullptr);
    ASSERT_TRUE (loaded->XgetGenericProtocol()->XgetStringField (0, zone));
    EXPECT_EQ (zone, "Zone B");
}

TEST (DanteDevice, ADeviceSavedWithoutProtocolValuesKeepsTheProtocolsDefaults)
{
    // This fixture is here for the definitions it installs; the device under test is the one
    // loaded into the second project.
    DefinedDanteFixture fixture (controlledBox, "CTL_MAP=\"TRUE\" CTL_PCOL=\"" + juce::String (udpProtocol) + "\"");
    XDeviceHolder reloaded;
    auto element = juce::parseXML ("<PROJECT><DANTE_DEVICE DEF_ID=\"700058\" NAME=\"Older\"/></PROJECT>");
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (reloaded.XloadContainerXML (*element));

    int index = 0;
    auto* loaded = dynamic_cast<XDanteDevice*> (reloaded.XgetNextChild (index));
    ASSERT_NE (loaded, nullptr);
    ASSERT_NE (loaded->XgetGenericProtocol(), nullptr);
    juce::String zone;
    ASSERT_TRUE (loaded->XgetGenericProtocol()->XgetStringField (0, zone)) << "the device parameter is still there";
    EXPECT_EQ (zone, "Zone A");
}

TEST (DanteDevice, WithoutAProtocolDefinitionThereIsNoProtocolObject)
{
    // One case names no protocol, the other two name IDs that are not defined. Each must give null
    // and leave the saved device without protocol values.
    const char* const attributes[] = { "", "CTL_PCOL=\"9999999\"", "CTL_PCOL=\"2000099\"" };

    for (auto* a : attributes)
    {
        DefinedDanteFixture fixture (controlledBox, a);
        ASSERT_NE (fixture.device, nullptr) << a;
        EXPECT_EQ (fixture.device->XgetControlProtocolDefinition(), nullptr) << a;
        EXPECT_EQ (fixture.device->XgetGenericProtocol(), nullptr) << a;
        EXPECT_FALSE (savedDevice (*fixture.device).contains ("DEV_ATTR")) << a;
    }
}

TEST (DanteDevice, APushSendsTheDanteChannelsThenAnswersWithTheProtocolRegistration)
{
    struct Case
    {
        const char* name;
        int protocol;               // 0: no CTL_PCOL
        const char* controlIP;
        // False installs no engine, so a registration that is attempted fails. The first three
        // cases also have none and still succeed, which shows that they never attempt one.
        bool engine;
        bool otherProtocolOnAddress;
        bool expected;
        const char* expectedMessage;
    };

    // The first three cases have nothing to register and succeed. In the last one the address
    // already belongs to the other TCP protocol, and the message is the text for row 236 followed
    // directly by the address.
    const Case cases[] =
    {
        { "no protocol", 0, "127.0.0.1", false, false, true, "" },
        { "unknown protocol", 2000099, "127.0.0.1", false, false, true, "" },
        { "no control address", udpProtocol, "", false, false, true, "" },
        { "registered", udpProtocol, "127.0.0.1", true, false, true, "" },
        { "registration refused", udpProtocol, "127.0.0.1", false, false, false, "" },
        { "address taken by another protocol", tcpProtocol, "127.0.0.1", true, true, false, "message row 236127.0.0.1" },
    };

    for (const auto& c : cases)
    {
        const auto attributes = "CTL_MAP=\"TRUE\"" + (c.protocol != 0 ? " CTL_PCOL=\"" + juce::String (c.protocol) + "\""
                                                                     : juce::String());
        DefinedDanteFixture fixture (controlledBox, attributes);
        ASSERT_NE (fixture.device, nullptr) << c.name;
        XFakeTextLookup texts;
        ScopedGenericService service (c.engine);

        XFakeDiscoveredDevice physical (101);
        physical.danteCapable = true;
        // Mapping goes by the ID 101, so the fake has to be in the registry before
        // XmapPhysicalDevice.
        fixture.registry.add (physical);
        ASSERT_TRUE (fixture.device->XmapPhysicalDevice (101)) << c.name;
        ASSERT_TRUE (fixture.device->XsetCustomMasterCardConfig (0, 0, 1)) << c.name;
        ASSERT_EQ (fixture.device->getOutputPoints().size(), 1) << c.name;
        // One labelled output and one transmit channel on the device give the push something to
        // send.
        fixture.device->getOutputPoints()[0]->xsetLabel ("Main");
        physical.danteOutputs = 1;
        // The control address is set after the mapping. The empty one in the third case means
        // there is nowhere to register, so the push still succeeds.
        fixture.device->XsetMappedIPAddress (c.controlIP);

        if (c.otherProtocolOnAddress)
        {
            juce::String ignored;
            // Occupies the address before the push, so that the device's own registration meets a
            // different protocol there.
            ASSERT_TRUE (XGenericDSPService::getInstance().XregisterGenericProtocolProcessing (
                             c.controlIP, protocolDescription (otherTcpProtocol), nullptr, ignored)) << c.name;
        }

        juce::Array<DiscoveredDevice*> pushed;
        juce::String message;
        XLogCapture log;
        // The false is the flag that skips Dante; with true no channel request would be sent.
        EXPECT_EQ (fixture.device->XpushProjectToPhysicalDevice (pushed, true, false, message), c.expected) << c.name;
        EXPECT_EQ (message, c.expectedMessage) << c.name;
        // Holds for the failing cases too: a refused registration does not hold back the channel
        // requests.
        EXPECT_FALSE (physical.requests.isEmpty()) << c.name << ": the Dante channels go first";
    }
}
