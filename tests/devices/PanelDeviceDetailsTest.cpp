/*
 * Checks five panel device classes through a bench that creates devices, compiles them and pushes
 * them to a fake unit. The usual path is to add a device, give it a panel and controls, compile,
 * push, and then read what the fake unit recorded in panelLoads. The rack control tests cover file
 * round trips, passwords, protocols, editors and parameter ownership, and the wall tests cover
 * password rules and panel creation. The touch, PC and mini tests follow the images that a compile
 * builds and a push passes on. Log captures and a fake message box presenter catch what the
 * devices report on failure.
 */
#include "XPanelDeviceTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XLogCapture.h"

#include "containers/XControlPanelMiniContainer.h"
#include "containers/XControlPanelTouchContainer.h"
#include "containers/XDravikControlPanelContainer.h"
#include "containers/XPelmaPanelContainer.h"
#include "model/XDSPTavrinParameterID.h"

namespace
{
    using Unit = DiscoveredDevice::PanelUnit;

    // Builds a full path inside the bench's application folder without creating anything, so the
    // same helper names files to be written and files meant to be absent.
    juce::String fileIn (const juce::String& name)
    {
        return PanelDeviceBench::applicationFolder().getChildFile (name).getFullPathName();
    }

    // Wraps the literal as a string, so "1234" reaches the property as text and not as a number.
    juce::var text (const char* value)    { return juce::var (juce::String (value)); }
}

//==============================================================================
TEST (DravikControlDevice, ReadsItsOwnDeviceFileBackToEqualTexts)
{
    // expectedAttributes is the escaped tail of the start tag with its leading space. It is empty
    // when neither password should be written.
    struct Case
    {
        const char* name;
        const char* password;
        const char* loadPassword;
        const char* expectedAttributes;
    };

    const Case cases[] =
    {
        { "both empty", "", "", "" },
        { "less-than encoded", "a<b", "", " PASSWORD=\"a&lt;b\"" },
        { "load password alone", "", "x&\"y", " LOAD_PASSWORD=\"x&amp;&quot;y\"" },
        { "both", "1234", "9", " PASSWORD=\"1234\" LOAD_PASSWORD=\"9\"" },
    };

    for (const auto& c : cases)
    {
        // A new bench for each case, so no device or property value carries over from the case
        // before.
        PanelDeviceBench bench;
        auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control);
        ASSERT_NE (device, nullptr);
        // Gives the saved file one panel, which the child count after reloading looks for.
        device->XcreateDefaultChild();
        // Property 69 is read back through getPassword and property 172 through getLoadPassword,
        // so a swap of the two would show in the "load password alone" case.
        ASSERT_TRUE (device->XsetPropertyValue (69, text (c.password))) << c.name;
        ASSERT_TRUE (device->XsetPropertyValue (172, text (c.loadPassword))) << c.name;

        const auto path = fileIn ("control.xml");
        ASSERT_TRUE (device->XsaveDravikControlDeviceXML (path)) << c.name;
        const auto saved = juce::File (path).loadFileAsString();
        // Cuts out the text between the element name and the first ">". For the password a<b the
        // slice ends in PASSWORD="a&lt;b". This works because no value in the table contains a ">"
        // that could end the slice early.
        const auto elementStart = saved.fromFirstOccurrenceOf ("<DRAVIK_CONTROL_DEVICE", false, false).upToFirstOccurrenceOf (">", false, false);
        EXPECT_TRUE (elementStart.endsWith (c.expectedAttributes)) << c.name << ": " << elementStart;
        // An empty expected tail makes the endsWith check above pass for whatever was written, so
        // this line is what proves that empty passwords leave no attribute. The search also
        // matches LOAD_PASSWORD, so one check covers both.
        EXPECT_EQ (elementStart.contains ("PASSWORD"), juce::String (c.expectedAttributes).isNotEmpty()) << c.name;

        // The copy gets no default panel before loading, so the single child counted below has to
        // come from the file.
        auto* copy = bench.add<XDravikControlDevice> (PanelDeviceTypes::control);
        ASSERT_TRUE (copy->XloadDravikControlDeviceXML (path)) << c.name;
        EXPECT_EQ (copy->getPassword(), juce::String (c.password)) << c.name;
        EXPECT_EQ (copy->getLoadPassword(), juce::String (c.loadPassword)) << c.name;
        EXPECT_EQ (copy->XgetChildCount(), 1) << c.name;
    }
}

TEST (DravikControlDevice, AMissingOrForeignDeviceFileIsRefused)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control);

    XLogCapture log;
    // Three ways of having no file to read: an absent name, a folder and an empty path. Each is
    // refused and logs one message, which gives the count of 3.
    EXPECT_FALSE (device->XloadDravikControlDeviceXML (fileIn ("missing.xml")));
    EXPECT_FALSE (device->XloadDravikControlDeviceXML (PanelDeviceBench::applicationFolder().getFullPathName()));
    EXPECT_FALSE (device->XloadDravikControlDeviceXML ({}));
    EXPECT_EQ (log.getMessages().size(), 3);
    EXPECT_TRUE (log.hasMessage ("XDravikControlDevice::XloadDravikControlDeviceXML: Panel Device file does not exists!"));

    // Both files exist, so a refusal must come from their content. The first is well formed but
    // holds another device's element, and the second breaks off inside a tag.
    ASSERT_TRUE (juce::File (fileIn ("other.xml")).replaceWithText ("<TAVRIN><PELMA_DEVICE/></TAVRIN>"));
    ASSERT_TRUE (juce::File (fileIn ("broken.xml")).replaceWithText ("<TAVRIN><DRAVIK_CONTROL_DEVICE"));
    // A separate capture, because the first one already holds the "does not exists" text that must
    // not appear for these two files.
    XLogCapture quiet;
    EXPECT_FALSE (device->XloadDravikControlDeviceXML (fileIn ("other.xml")));
    EXPECT_FALSE (device->XloadDravikControlDeviceXML (fileIn ("broken.xml")));
    EXPECT_FALSE (quiet.getMessages().joinIntoString ("\n").contains ("does not exists"));
}

TEST (DravikControlDevice, PasswordsAreNeverLogged)
{
    PanelDeviceBench bench;
    auto unit = makeUnit (42, Unit::dravikControl);
    // Makes the unit refuse the load, so the push runs through its failure reporting as well.
    unit->acceptsLoads = false;
    auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control, unit.get());
    device->XcreateDefaultChild();
    device->XsetPropertyValue (69, text ("Secret-One"));
    device->XsetPropertyValue (172, text ("Secret-Two"));

    // Capturing starts after both properties are set, so the check covers what the push and the
    // save log, not what the setters log.
    XLogCapture log (5);
    PanelDeviceBench::push (*device);
    device->XsaveDravikControlDeviceXML ({});
    // Both passwords begin with "Secret", so a single search finds either of them.
    EXPECT_FALSE (log.getLines().joinIntoString ("\n").contains ("Secret")) << log.getLines().joinIntoString ("\n");
}

TEST (DravikControlDevice, GenericProtocolsTravelOnceEachAndOnlyWhenUsed)
{
    PanelDeviceBench bench;
    auto unit = makeUnit (42, Unit::dravikControl);
    auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control, unit.get());
    auto* panel = dynamic_cast<XControlPanelContainer*> (device->XcreateDefaultChild());
    ASSERT_NE (panel, nullptr);
    auto* plain = PanelDeviceBench::addControl<XTestPanelControl> (*panel, PanelDeviceTypes::panelControl);
    ASSERT_NE (plain, nullptr);

    // The rack control pushes here without a compile before it. With no control using a protocol,
    // the load still carries a configuration, but its protocol file is empty.
    ASSERT_TRUE (PanelDeviceBench::push (*device).result);
    ASSERT_EQ (unit->panelLoads.size(), 1u);
    EXPECT_TRUE (unit->panelLoads[0].configuration->getProtocolFile().isEmpty());

    auto* second = dynamic_cast<XControlPanelContainer*> (device->XcreateDefaultChild());
    // Protocol B sits on the first panel and again on the second, after A. Walking panels and
    // controls in order meets B, A, B, so the file should list B once and ahead of A.
    PanelDeviceBench::addControl<XTestPanelControl> (*panel, PanelDeviceTypes::panelControl)->useProtocol (PanelDeviceTypes::protocolB);
    PanelDeviceBench::addControl<XTestPanelControl> (*second, PanelDeviceTypes::panelControl)->useProtocol (PanelDeviceTypes::protocolA);
    PanelDeviceBench::addControl<XTestPanelControl> (*second, PanelDeviceTypes::panelControl)->useProtocol (PanelDeviceTypes::protocolB);

    ASSERT_TRUE (PanelDeviceBench::push (*device).result);
    ASSERT_EQ (unit->panelLoads.size(), 2u);
    const auto protocolFile = unit->panelLoads[1].configuration->getProtocolFile().toString();
    EXPECT_TRUE (protocolFile.contains ("XML_TYPE=\"4\"")) << protocolFile;
    // Equal first and last positions mean that the ID is not written a second time, although two
    // controls on different panels use its protocol.
    EXPECT_EQ (protocolFile.indexOf ("ID=\"2500008\""), protocolFile.lastIndexOf ("ID=\"2500008\"")) << protocolFile;
    EXPECT_LT (protocolFile.indexOf ("ID=\"2500008\""), protocolFile.indexOf ("ID=\"2500007\"")) << "first seen first";
    EXPECT_TRUE (protocolFile.contains ("ID=\"2500007\"")) << protocolFile;
    EXPECT_EQ (PanelDeviceBench::workFileNames().joinIntoString (","), "");
}

TEST (DravikControlDevice, EditorsOpenForTheDisplayOrdersUpToTheFirstGap)
{
    PanelDeviceBench bench;
    XScopedClassRegistration editors { "XControlPanelEditor", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XPanelEditorRecord> (context);
    } };

    auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control);
    auto* first = PanelDeviceBench::addPanel<XDravikControlPanelContainer> (*device, XDravikControlDevice::panelTypeID);
    auto* second = PanelDeviceBench::addPanel<XDravikControlPanelContainer> (*device, XDravikControlDevice::panelTypeID);
    auto* third = PanelDeviceBench::addPanel<XDravikControlPanelContainer> (*device, XDravikControlDevice::panelTypeID);
    // The orders are 1, 0 and 3, so they differ from the order of creation and leave 2 unused.
    // Opening follows 0, then 1, and stops at the missing 2, so the third panel gets no editor.
    first->XsetDisplayOrder (1);
    second->XsetDisplayOrder (0);
    third->XsetDisplayOrder (3);

    int kind = 0;
    juce::OwnedArray<XBaseObject> opened;
    EXPECT_TRUE (device->XcreateObjectEditor (nullptr, kind, opened));
    EXPECT_EQ (kind, 1);
    ASSERT_EQ (opened.size(), 2);
    EXPECT_EQ (dynamic_cast<XPanelEditorRecord*> (opened[0])->edited, second);
    EXPECT_EQ (dynamic_cast<XPanelEditorRecord*> (opened[1])->edited, first);

    XLogCapture log;
    // The device is not a child of itself, so the lookup fails, returns null and logs a message.
    EXPECT_EQ (device->XcreateObjectEditorForChild (nullptr, device), nullptr);
    EXPECT_TRUE (log.hasMessage ("XDravikControlDevice->XcreateObjectEditorForChild: Child not found!"));
}

TEST (DravikControlDevice, TheParameterOwnerReachesRackParametersOfEveryPanel)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control);

    // Puts a control on the panel and binds it to a parameter of the given DSP type, starting at
    // permanent ID 7 and device ID 0x11. The returned pointer does not own the parameter.
    const auto bind = [] (XControlPanelContainer& panel, int dspType) -> XDSPTavrinParameterID*
    {
        auto* control = PanelDeviceBench::addControl<XTestPanelControl> (panel, PanelDeviceTypes::panelControl);
        auto identifier = std::make_unique<XDSPTavrinParameterID>();
        auto* held = identifier.get();
        identifier->XsetDSPType (dspType);
        identifier->XsetDevicePermID (7);
        identifier->XsetDeviceID (0x11);
        // Ownership moves into a pointer of the base type, which is what the cache update is
        // given. The control has to take the object over in that call, because otherwise base
        // would delete it on return and the pointer handed back would dangle.
        std::unique_ptr<XDSPParameterID> base (identifier.release());
        EXPECT_TRUE (control->XupdateDSPParameterCache (base));
        return held;
    };

    auto* first = dynamic_cast<XControlPanelContainer*> (device->XcreateDefaultChild());
    auto* second = dynamic_cast<XControlPanelContainer*> (device->XcreateDefaultChild());
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // Type 1 marks a rack parameter and type 0 a compact one. One rack parameter sits on each
    // panel to show that the update goes past the first panel, and the compact one shares the
    // second panel to show that the type decides and not the panel.
    auto* rack = bind (*first, 1);
    auto* alsoRack = bind (*second, 1);
    auto* compact = bind (*second, 0);

    device->XsetPanelParameterOwner (5, 0xAB);
    EXPECT_EQ (rack->XgetDevicePermID(), 5);
    EXPECT_EQ (rack->XgetDeviceID(), 0xABu);
    EXPECT_EQ (alsoRack->XgetDeviceID(), 0xABu);
    EXPECT_EQ (compact->XgetDevicePermID(), 7) << "only parameters of rack devices";
    EXPECT_EQ (compact->XgetDeviceID(), 0x11u);
}

//==============================================================================
TEST (PelmaDevice, APasswordIsEmptyOrFourDigits)
{
    // The rejected values cover a digit too few, a digit too many, and a letter among four
    // characters.
    struct Case
    {
        const char* value;
        bool accepted;
    };

    const Case cases[] = { { "", true }, { "1234", true }, { "123", false }, { "12345", false }, { "12a4", false } };

    for (const auto& c : cases)
    {
        PanelDeviceBench bench;
        XFakeMessageBoxPresenter boxes;
        auto* device = bench.add<XPelmaDevice> (PanelDeviceTypes::wall);
        // Starts from a valid password, so a refused value has something to leave unchanged. The
        // presenter is then cleared, so the box count below belongs to the tested call alone.
        ASSERT_TRUE (device->XsetPropertyValue (69, text ("0000")));
        boxes.shown.clear();

        EXPECT_EQ (device->XsetPropertyValue (69, text (c.value)), c.accepted) << c.value;
        // A refused value leaves 0000 in place and does not clear the password.
        EXPECT_EQ (device->getPassword(), c.accepted ? juce::String (c.value) : juce::String ("0000")) << c.value;
        EXPECT_EQ (boxes.shown.size(), c.accepted ? 0u : 1u) << c.value;

        // The box count above is a non-fatal check, so the list may still be empty here. Without
        // this guard, reading its first entry would be undefined.
        if (! c.accepted && ! boxes.shown.empty())
        {
            EXPECT_EQ (boxes.shown[0].message, "message row 424") << c.value;
        }
    }
}

TEST (PelmaDevice, ItsPanelComesFromTheLayoutItsDefinitionNames)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XPelmaDevice> (PanelDeviceTypes::wall);
    auto* panel = dynamic_cast<XPelmaPanelContainer*> (device->XcreateDefaultChild());
    ASSERT_NE (panel, nullptr);
    // Nothing is added to the panel by hand, so the six controls come from the layout.
    EXPECT_EQ (panel->XgetChildCount(), 6);
    EXPECT_EQ (device->XgetChildCount(), 1);
}

TEST (PelmaDevice, AnEmptyChildGivesNoPanelAndTheEditorSaysSo)
{
    // The wall's definition with an empty CHILD leaves the device no panel to create.
    XScopedDefinitionLibraries libraries { "TavrinDravikDeviceComponentConf_xml",
                                           "<DEFINITION ID=\"701021\" NAME=\"PELMA\" DESC=\"Wall\" CHILD=\"\"/>" };
    XDeviceHolder project;
    // The returned pointer owns the device, so created must stay in scope for as long as the
    // device pointer below is used.
    auto created = XBaseObject::XcreateObject (PanelDeviceTypes::wall, &project);
    auto* device = dynamic_cast<XPelmaDevice*> (created.get());
    ASSERT_NE (device, nullptr);

    XLogCapture log;
    EXPECT_EQ (device->XcreateDefaultChild(), nullptr);
    EXPECT_EQ (device->XgetChildCount(), 0);
    EXPECT_TRUE (log.hasMessage ("XPelmaDevice::XcreateDefaultChild: Error creating child Pelma panel"));

    // Starts at 5, so the 0 expected afterwards shows that the failing call resets the value.
    int kind = 5;
    juce::OwnedArray<XBaseObject> editors;
    EXPECT_FALSE (device->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 0);
    EXPECT_TRUE (log.hasMessage ("XPelmaDevice::XcreateObjectEditor: Not able to obtain Pelma panel for device"));
}

TEST (PelmaDevice, TheProjectSaveLeavesItsControlsAlone)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XPelmaDevice> (PanelDeviceTypes::wall);
    auto* panel = dynamic_cast<XPelmaPanelContainer*> (device->XcreateDefaultChild());
    ASSERT_NE (panel, nullptr);
    // The hook runs before the remap counts are read. A device that remapped its controls here
    // would leave a count above zero on them.
    device->XdeviceHook ({});

    int index = 0;

    // XgetNextChild advances index itself and ends the loop with null. The cast result is used
    // unchecked, so every child from the bench's layout has to be a test control.
    while (auto* child = panel->XgetNextChild (index))
        EXPECT_EQ (dynamic_cast<XTestPanelControl*> (child)->remapCount, 0);
}

//==============================================================================
namespace
{
    // Encodes a cleared 2 x 2 picture as PNG in memory, so the tests need no image file on disk
    // beforehand.
    juce::MemoryBlock someImageBytes()
    {
        juce::Image image (juce::Image::RGB, 2, 2, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** A touch panel whose background is the file's picture (or only a name). */
    XControlPanelTouchContainer* addTouchPanel (XBaseDevice& device, const juce::String& imageName, bool withBytes)
    {
        auto* panel = PanelDeviceBench::addPanel<XControlPanelTouchContainer> (device, XHalvoranTouchDevice::panelTypeID);
        const auto file = PanelDeviceBench::applicationFolder().getChildFile (imageName);

        if (withBytes)
        {
            // Both temporaries live until the end of the statement, so the data pointer stays
            // valid during the write. The same picture is encoded twice, so the length fits the
            // data.
            file.replaceWithData (someImageBytes().getData(), someImageBytes().getSize());
            juce::String error;
            EXPECT_TRUE (panel->XloadBackgroundImageFile (file.getFullPathName(), error)) << error;
        }

        // The name alone, as a project holds it.
        auto element = juce::parseXML ("<TOUCH_PANEL NAME=\"P\" BG_IMAGE=\"" + imageName + "\"/>");
        // The name goes into the markup unescaped and the parse result is used without a null
        // check, so imageName must not contain characters special to XML.
        panel->XloadXMLAttribute (*element);

        if (withBytes)
        {
            // Loads the picture again after the attributes, so a panel that should have a picture
            // ends with a picture load and not with the bare name.
            juce::String error;
            EXPECT_TRUE (panel->XloadBackgroundImageFile (file.getFullPathName(), error)) << error;
        }

        return panel;
    }
}

TEST (HalvoranTouchDevice, PanelsWithPicturesAreRenamedInListOrder)
{
    PanelDeviceBench bench;
    auto unit = makeUnit (42, Unit::halvoranTouch);
    auto* device = bench.add<XHalvoranTouchDevice> (PanelDeviceTypes::touch, unit.get());
    auto* first = addTouchPanel (*device, "one.png", true);
    // Placed between the two panels with pictures to show that a panel with a name but no picture
    // keeps its name and uses up no number. The third panel therefore becomes PanelImage_2, not
    // PanelImage_3.
    auto* empty = addTouchPanel (*device, "none.png", false);
    auto* second = addTouchPanel (*device, "two.png", true);

    ASSERT_TRUE (PanelDeviceBench::compile (*device).result);
    EXPECT_EQ (first->getBackgroundImageName(), "PanelImage_1");
    EXPECT_EQ (empty->getBackgroundImageName(), "none.png");
    EXPECT_EQ (second->getBackgroundImageName(), "PanelImage_2");
    // The compile leaves the image list on the device for the push to pick up. It carries the
    // unit's ID, 42, and one image for each panel with a picture.
    ASSERT_NE (device->getPanelImages(), nullptr);
    EXPECT_EQ (device->getPanelImages()->getNumImages(), 2);
    EXPECT_EQ (device->getPanelImages()->getDeviceID(), 42u);

    ASSERT_TRUE (PanelDeviceBench::push (*device).result);
    ASSERT_EQ (unit->panelLoads.size(), 1u);
    EXPECT_EQ (unit->panelLoads[0].images->getNumImages(), 2);
    EXPECT_TRUE (unit->panelLoads[0].configuration->getProtocolFile().isEmpty());
    EXPECT_EQ (device->getPanelImages(), nullptr) << "the push hands the list on";
}

TEST (HalvoranTouchDevice, AnUnmappedCompileRenamesNothing)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XHalvoranTouchDevice> (PanelDeviceTypes::touch);
    auto* panel = addTouchPanel (*device, "one.png", true);

    const auto outcome = PanelDeviceBench::compile (*device);
    // Being unmapped does not fail the compile. The result stays true and error code 1 marks the
    // case.
    EXPECT_TRUE (outcome.result);
    EXPECT_EQ (outcome.errorCode, 1);
    EXPECT_EQ (panel->getBackgroundImageName(), "one.png");
    EXPECT_EQ (device->getPanelImages(), nullptr);
}

TEST (HalvoranPCDevice, PushesAnEmptyImageListAndKeepsPictureNames)
{
    PanelDeviceBench bench;
    auto unit = makeUnit (42, Unit::halvoranPC);
    auto* device = bench.add<XHalvoranPCDevice> (PanelDeviceTypes::pc, unit.get());
    auto* panel = addTouchPanel (*device, "one.png", true);

    ASSERT_TRUE (PanelDeviceBench::compile (*device).result);
    ASSERT_TRUE (PanelDeviceBench::push (*device).result);
    ASSERT_EQ (unit->panelLoads.size(), 1u);
    // The load must carry a list object even though it has no images in it, and the panel's
    // picture is neither counted nor renamed.
    ASSERT_NE (unit->panelLoads[0].images, nullptr);
    EXPECT_EQ (unit->panelLoads[0].images->getNumImages(), 0);
    EXPECT_EQ (panel->getBackgroundImageName(), "one.png");
}

//==============================================================================
namespace
{
    /** A mapped mini device with an empty mini panel. */
    struct MiniBench
    {
        // bench and unit already exist when this body runs, because their member initialisers come
        // first. The device can therefore be mapped to the unit as it is added.
        MiniBench()
        {
            device = bench.add<XHalvoranMiniDevice> (PanelDeviceTypes::mini, unit.get());
            panel = PanelDeviceBench::addPanel<XControlPanelMiniContainer> (*device, XHalvoranMiniDevice::panelTypeID);
        }

        // Returns the control so that a test can change its fill byte or make it fail before
        // compiling. One record takes 64 bytes in the image.
        XTestMiniControl* addControl (int records)
        {
            auto* control = PanelDeviceBench::addControl<XTestMiniControl> (*panel, PanelDeviceTypes::miniControl);
            control->recordCount = records;
            return control;
        }

        PanelDeviceBench bench;
        std::unique_ptr<XFakeDiscoveredDevice> unit = makeUnit (42, Unit::halvoranMini);
        XHalvoranMiniDevice* device = nullptr;
        XControlPanelMiniContainer* panel = nullptr;
    };
}

TEST (HalvoranMiniDevice, AControlWithoutParametersWritesOneRecordOfFF)
{
    MiniBench mini;
    mini.addControl (0);

    ASSERT_TRUE (PanelDeviceBench::compile (*mini.device).result);
    auto* image = mini.device->getMiniPanelImage();
    ASSERT_NE (image, nullptr);
    // Zero parameters still take up one record, hence 64 bytes and not 0. The byte check below
    // cannot show this, since an untouched image is FF as well.
    EXPECT_EQ (image->getUsedSize(), 64);
    EXPECT_EQ (image->getDeviceID(), 42u);

    int length = 0;
    const auto* bytes = image->XgetImageBuffer (length);
    EXPECT_TRUE (std::all_of (bytes, bytes + XHalvoranMiniPanelConfig::imageSize, [] (juce::uint8 b) { return b == 0xFF; }))
        << "the image starts as 15360 x FF and the record is FF";
    ASSERT_NE (mini.device->getPanelSchematic(), nullptr);
    EXPECT_EQ (mini.device->getPanelSchematic()->getDeviceID(), 42u);
    EXPECT_EQ (mini.device->getPanelSchematic()->getValue(), 1000);
}

TEST (HalvoranMiniDevice, AnExactlyFullImageCompilesAndAFurtherControlIsLeftOut)
{
    MiniBench mini;
    // The image holds 15360 / 64 = 240 records. This control takes 239 of them, or 15296 bytes,
    // and the next one fills the last 64 exactly.
    mini.addControl (XHalvoranMiniPanelConfig::imageSize / 64 - 1);
    mini.addControl (1)->fill = 0x22;
    auto* further = mini.addControl (1);

    const auto outcome = PanelDeviceBench::compile (*mini.device);
    EXPECT_TRUE (outcome.result);
    EXPECT_TRUE (outcome.message.isEmpty()) << outcome.message;
    // The control that no longer fits is not asked for records at all, and leaving it out produces
    // neither an error nor a message.
    EXPECT_EQ (further->recordCalls, 0);

    auto* image = mini.device->getMiniPanelImage();
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getUsedSize(), XHalvoranMiniPanelConfig::imageSize);
    int length = 0;
    // The last byte carries the second control's fill, which shows that its record really went
    // into the final 64 bytes.
    EXPECT_EQ (image->XgetImageBuffer (length)[XHalvoranMiniPanelConfig::imageSize - 1], 0x22);
}

TEST (HalvoranMiniDevice, AFailingControlFailsTheCompileAndDropsTheImage)
{
    MiniBench mini;
    mini.addControl (1)->failRecords = true;

    const auto outcome = PanelDeviceBench::compile (*mini.device);
    EXPECT_FALSE (outcome.result);
    EXPECT_EQ (outcome.errorCode, 2);
    EXPECT_EQ (outcome.message, "message row 76\n");
    // A failed compile leaves neither image nor schematic behind, so no half-built result stays on
    // the device.
    EXPECT_EQ (mini.device->getMiniPanelImage(), nullptr);
    EXPECT_EQ (mini.device->getPanelSchematic(), nullptr);
}

TEST (HalvoranMiniDevice, ThePushHashesTheImageOverItsUsedSizeRoundedUp)
{
    MiniBench mini;
    mini.addControl (17);   // 1088 bytes: two granules

    ASSERT_TRUE (PanelDeviceBench::compile (*mini.device).result);
    ASSERT_TRUE (PanelDeviceBench::push (*mini.device).result);
    ASSERT_EQ (mini.unit->panelLoads.size(), 1u);

    // The recorded load keeps the image alive, so this reference stays valid although the device
    // has dropped its own.
    auto& image = *mini.unit->panelLoads[0].miniImage;
    int length = 0;
    const auto* bytes = image.XgetImageBuffer (length);
    // 17 records of 64 bytes make 1088, which rounds up to 2 x 1024 = 2048. The hash covers the
    // 960 bytes after the last record too, and the second comparison rules out a hash over the
    // used bytes alone.
    EXPECT_EQ (length, 2048);
    EXPECT_EQ (image.XgetHash(), XUtility::XgetMD5HexString (bytes, 2048));
    EXPECT_NE (image.XgetHash(), XUtility::XgetMD5HexString (bytes, 1088));
    EXPECT_EQ (mini.device->getMiniPanelImage(), nullptr) << "the push drops its references";
}

TEST (HalvoranMiniDevice, ItsPanelComesFromTheLayoutItsDefinitionNames)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XHalvoranMiniDevice> (PanelDeviceTypes::mini);
    auto* panel = dynamic_cast<XControlPanelMiniContainer*> (device->XcreateDefaultChild());
    ASSERT_NE (panel, nullptr);
    // Both controls come from the layout, as the test adds none itself.
    EXPECT_EQ (panel->XgetChildCount(), 2);
}
