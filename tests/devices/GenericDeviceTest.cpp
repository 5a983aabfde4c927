/*
 * Exercises generic and third-party devices through a fixture: most tests write a panel file, add
 * a device by type ID, call XcreateDefaultChild and then compare the returned object, the children
 * and the captured log. The panel file has to be written before that call, which reads it. The
 * later tests save devices as XML and load them into a new holder or project, so writing and
 * reading are checked against each other. The last one looks at values a device gives without a
 * definition.
 */
#include "XDeviceTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include "containers/XDravikControlPanelContainer.h"
#include "containers/XProjectContainer.h"
#include "foundation/XSystemSettings.h"

namespace
{
    using namespace DeviceTestDefinitions;

    /** A generic device whose definition names the panel file. */
    juce::String definitionWithChild (const juce::String& child)
    {
        // The child name goes into the attribute unescaped, so a name with a double quote, an
        // ampersand or a less-than sign would give malformed XML. The ID has to be the one behind
        // undefinedBox, the type under which the tests add this device.
        return "<DEFINITION ID=\"701007\" NAME=\"Panel Box\" DESC=\"Panel Box\" CHILD=\"" + child + "\"/>";
    }
}

//==============================================================================
TEST (GenericDevice, APanelFileWithTwoRackPanelsGivesTwoChildrenAndAnswersTheSecond)
{
    DeviceFixture fixture;
    // The OTHER element sits between the two panels to show that an unrelated tag is passed over
    // without ending the load: the children must be exactly "Front,Back".
    writePanelFile ("panels.xml", "<DRAVIK_PANEL NAME=\"Front\"/><OTHER NAME=\"Skipped\"/><DRAVIK_PANEL NAME=\"Back\"/>");
    auto* device = fixture.add<XGenericDevice> (dantePanelBox);

    XLogCapture log;
    auto* answer = device->XcreateDefaultChild();
    ASSERT_NE (answer, nullptr);
    EXPECT_EQ (panelNames (*device), "Front,Back");
    // Both panels become children, but the returned one is the later, "Back", not the first.
    EXPECT_EQ (dynamic_cast<XDravikControlPanelContainer*> (answer)->XgetName(), "Back");
    EXPECT_FALSE (log.getMessages().joinIntoString ("\n").contains ("XGenericDevice"));
}

TEST (GenericDevice, NoPanelFileOrNoChildGivesNoPanelAndNoMessage)
{
    struct Case
    {
        const char* name;
        int typeID;
        bool writeFile;
        int xmlType;
    };

    // The first two rows keep the same device type and vary the file: absent, or present with XML
    // type 3 instead of 4. The last two have a readable file and vary the type, so the cause must
    // lie in the definition.
    const Case cases[] =
    {
        { "missing file", dantePanelBox, false, 4 },
        { "not a general file", dantePanelBox, true, 3 },
        { "no CHILD", slotBox, true, 4 },
        { "no definition", undefinedBox, true, 4 },
    };

    for (const auto& c : cases)
    {
        DeviceFixture fixture;

        if (c.writeFile)
            writePanelFile ("panels.xml", "<DRAVIK_PANEL NAME=\"Front\"/>", c.xmlType);

        auto* device = fixture.add<XGenericDevice> (c.typeID);
        // Capturing starts after the device is added, so the empty-log check covers the
        // XcreateDefaultChild call and not the set-up.
        XLogCapture log;
        EXPECT_EQ (device->XcreateDefaultChild(), nullptr) << c.name;
        EXPECT_EQ (device->XgetChildCount(), 0) << c.name;
        EXPECT_TRUE (log.getMessages().isEmpty()) << c.name << ": " << log.getMessages().joinIntoString ("\n");
    }
}

TEST (GenericDevice, APanelThatCannotBeReadStopsTheLoadAndKeepsThePanelsBefore)
{
    DeviceFixture fixture;
    // The unreadable panel is in the middle on purpose: "Front" shows what happens to panels
    // already added, and "Back" shows that nothing after the failure is loaded.
    writePanelFile ("panels.xml", "<DRAVIK_PANEL NAME=\"Front\"/>"
                                  "<DRAVIK_PANEL NAME=\"Broken\"><COMPONENT DEF_ID=\"7777777\"/></DRAVIK_PANEL>"
                                  "<DRAVIK_PANEL NAME=\"Back\"/>");
    auto* device = fixture.add<XGenericDevice> (dantePanelBox);

    XLogCapture log;
    // A null result does not mean that the device is unchanged, since "Front" stays as a child.
    EXPECT_EQ (device->XcreateDefaultChild(), nullptr);
    EXPECT_EQ (panelNames (*device), "Front");
    EXPECT_TRUE (log.hasMessage ("XGenericDevice::XcreateDefaultChild: Error loading panel. Aborted!"));
}

TEST (GenericDevice, APanelFileNameThatLeavesThePanelFolderIsRefused)
{
    // Covers a parent step, a subfolder with either slash, a bare parent folder and an absolute
    // path.
    const char* const names[] = { "../panels.xml", "sub/panels.xml", "sub\\panels.xml", "..", "/etc/panels.xml" };

    for (auto* name : names)
    {
        DeviceFixture fixture (definitionWithChild (name));
        writePanelFile ("panels.xml", "<DRAVIK_PANEL NAME=\"Front\"/>");
        // Readable copies are placed in the subfolder and the parent folder. Without them, the
        // null result for those names could come from a missing file rather than from the refusal.
        ASSERT_TRUE (panelFile ("sub").createDirectory());
        ASSERT_TRUE (panelFile ("sub").getChildFile ("panels.xml").replaceWithText (panelFile ("panels.xml").loadFileAsString()));
        ASSERT_TRUE (panelFile ("panels.xml").copyFileTo (panelFile ("..").getChildFile ("panels.xml")));

        auto* device = fixture.add<XGenericDevice> (undefinedBox);
        XLogCapture log;
        EXPECT_EQ (device->XcreateDefaultChild(), nullptr) << name;
        EXPECT_EQ (device->XgetChildCount(), 0) << name;
        // The message separates a refusal from a missing file, which also gives null but logs
        // nothing.
        EXPECT_TRUE (log.hasMessage (juce::String ("XGenericDevice::XcreateDefaultChild: Invalid panel file name: ") + name))
            << name << ": " << log.getMessages().joinIntoString ("\n");
    }

    // Counter-check with the same definition and panel text: only the name differs, so the
    // refusals above come from the name.
    DeviceFixture plain (definitionWithChild ("panels.xml"));
    writePanelFile ("panels.xml", "<DRAVIK_PANEL NAME=\"Front\"/>");
    auto* device = plain.add<XGenericDevice> (undefinedBox);
    EXPECT_NE (device->XcreateDefaultChild(), nullptr) << "a plain name is read";
}

TEST (GenericDevice, TheGenericAndThirdPartyDevicesWriteTheirOwnElementsAndSizes)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice physical (101);
    fixture.registry.add (physical);

    auto* generic = fixture.add<XGenericDevice> (dantePanelBox, &physical);
    auto* thirdParty = fixture.add<X3rdPartyDevice> (thirdPartyBox);

    // The casts give both list entries one pointer type, without which the loop's initializer list
    // could not be deduced.
    for (auto* device : { static_cast<XDravikBaseDevice*> (generic), static_cast<XDravikBaseDevice*> (thirdParty) })
    {
        EXPECT_EQ (device->getWidth(), 250);
        EXPECT_EQ (device->getHeight(), 120);
    }

    const auto genericText = savedDevice (*generic);
    EXPECT_TRUE (genericText.startsWith ("\n<GENERIC_DEVICE DEF_ID=\"701004\"")) << genericText;
    EXPECT_TRUE (genericText.contains (" MAPPED_DEVICE_ID=\"101\"")) << genericText;
    EXPECT_TRUE (genericText.contains ("<NA_OUT")) << "the points are written";
    EXPECT_TRUE (genericText.endsWith ("\n</GENERIC_DEVICE>")) << genericText;

    const auto thirdPartyText = savedDevice (*thirdParty);
    EXPECT_TRUE (thirdPartyText.startsWith ("\n<THIRD_PARTY_DEVICE DEF_ID=\"701005\"")) << thirdPartyText;
    EXPECT_TRUE (thirdPartyText.endsWith ("\n</THIRD_PARTY_DEVICE>")) << thirdPartyText;

    // Read back into a new project: the mapping comes back with the device.
    XDeviceHolder reloaded;
    // The two saved texts are sibling elements, and XML allows a single root, so they are wrapped
    // in one before parsing.
    auto element = juce::parseXML ("<PROJECT>" + genericText + thirdPartyText + "</PROJECT>");
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (reloaded.XloadContainerXML (*element));
    ASSERT_EQ (reloaded.XgetChildCount(), 2);
    // The same index goes into both XgetNextChild calls and must not be reset between them: the
    // first yields the generic device, the second the third-party one.
    int index = 0;
    auto* loaded = dynamic_cast<XGenericDevice*> (reloaded.XgetNextChild (index));
    ASSERT_NE (loaded, nullptr);
    // Compares addresses: the saved ID 101 has to lead back to the very object added to the
    // registry, not to an equal one.
    EXPECT_EQ (loaded->getMappedPhysicalDevice(), &physical);
    EXPECT_EQ (loaded->getOutputPoints().size(), generic->getOutputPoints().size());
    EXPECT_NE (dynamic_cast<X3rdPartyDevice*> (reloaded.XgetNextChild (index)), nullptr);
}

TEST (GenericDevice, AThirdPartyDeviceComesBackWithItsProject)
{
    DeviceFixture fixture;
    XSettingsSandbox sandbox;
    XFakeMessageBoxPresenter boxes;
    XTemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("Project.pjxml");

    {
        auto project = createObjectAs<XProjectContainer> (130001);
        ASSERT_NE (project, nullptr);
        auto device = XBaseObject::XcreateObject (thirdPartyBox, project.get(), nullptr);
        ASSERT_NE (dynamic_cast<X3rdPartyDevice*> (device.get()), nullptr);
        // The name is set before the device is moved into the project, because the local pointer
        // no longer owns it after that.
        dynamic_cast<X3rdPartyDevice*> (device.get())->XsetName ("Projector");
        project->XaddChild (std::move (device));
        ASSERT_TRUE (project->XsaveProjectXML (file));
    }

    auto reloaded = createObjectAs<XProjectContainer> (130001);
    ASSERT_TRUE (reloaded->XloadProjectXML (file));
    ASSERT_EQ (reloaded->XgetChildCount(), 1);
    int index = 0;
    auto* device = dynamic_cast<X3rdPartyDevice*> (reloaded->XgetNextChild (index));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->XgetName(), "Projector");
}

TEST (GenericDevice, ItsNetworkViewObjectAndControlPanelsAreItsOwn)
{
    DeviceFixture fixture;
    // This type has no definition here, so the ID 410000 expected below must come from the class
    // itself.
    auto* device = fixture.add<XGenericDevice> (undefinedBox);

    XLogCapture log;
    EXPECT_EQ (device->XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_TRUE (log.getMessages().isEmpty()) << "no warning: the definition is not consulted";

    int panelKind = 0;
    juce::OwnedArray<XBaseObject> panels;
    // Hides the panelNames helper used in the earlier tests for the rest of this body.
    juce::StringArray panelNames;
    // True does not mean that a panel was made: both arrays must still be empty after the call.
    EXPECT_TRUE (device->XcreateObjectControlPanel (nullptr, panelKind, panels, panelNames));
    EXPECT_TRUE (panels.isEmpty());
    EXPECT_TRUE (panelNames.isEmpty());
}
