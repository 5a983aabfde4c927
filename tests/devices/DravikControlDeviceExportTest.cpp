/*
 * Exports the panels of a control device to a design file and checks both the file and what the
 * export leaves behind. The result is read back in two ways: the header reader gives the file's
 * type, and the XML parser gives the elements under the root. A successful export leaves out the
 * device element and leaves the device's modified flag set; a failed one returns false and logs an
 * error. The working file must be gone after success and failure alike.
 */
#include "XPanelDeviceTestObjects.h"
#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include "containers/XDravikControlPanelContainer.h"
#include "devices/XDravikControlDevice.h"
#include "foundation/XXmlFileHeader.h"

namespace
{
    constexpr int rackControlPanel = 130020;

    // The header reader also fills in application, version and edition, which are dropped here;
    // its return value is the type.
    int headerTypeOf (const juce::File& file)
    {
        juce::String application, version;
        int edition = 0;
        return XUtility::XreadXMLFileHeader (file, application, version, edition);
    }

    /** The names of the root's elements after the header. */
    juce::StringArray rootElements (const juce::File& file)
    {
        // A named element is listed as tag and name, such as "DRAVIK_PANEL:Page 1", and one
        // without a name as its tag alone. A file that does not parse gives an empty list.
        juce::StringArray names;

        if (auto root = juce::parseXML (file))
            for (auto* child : root->getChildIterator())
                if (! child->hasTagName ("TAVRIN_HEADER"))
                    names.add (child->getTagName() + (child->hasAttribute ("NAME") ? ":" + child->getStringAttribute ("NAME")
                                                                                   : juce::String()));

        return names;
    }
}

TEST (DravikControlDeviceExport, ThePanelsStandDirectlyUnderADesignHeaderAndTheDeviceStaysAsItWas)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control);
    ASSERT_NE (device, nullptr);
    ASSERT_NE (device->XcreateDefaultChild(), nullptr);
    auto* second = PanelDeviceBench::addPanel<XDravikControlPanelContainer> (*device, rackControlPanel);
    ASSERT_NE (second, nullptr);
    second->XsetName ("Page 2");
    // Set on purpose, so that an export that cleared the flag like a save would be noticed.
    device->XsetModifiedState (true);

    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("design.xml");
    // An existing file at the target must be replaced, not refused.
    ASSERT_TRUE (target.replaceWithText ("old design"));
    XLogCapture log;

    EXPECT_TRUE (device->XexportUniversalControlDesign (target));
    EXPECT_EQ (headerTypeOf (target), XUtility::XXmlType::panelDesign);
    const auto elements = rootElements (target);
    // EDIT_ATTR may or may not be written: with it three elements are expected, without it just
    // the two panels. The panels come first either way.
    EXPECT_EQ (elements.size(), elements.indexOf ("EDIT_ATTR") >= 0 ? 3 : 2) << elements.joinIntoString (", ");
    EXPECT_EQ (elements[0], "DRAVIK_PANEL:Page 1");
    EXPECT_EQ (elements[1], "DRAVIK_PANEL:Page 2");
    EXPECT_FALSE (target.loadFileAsString().contains ("DRAVIK_CONTROL_DEVICE"));
    EXPECT_TRUE (device->XisModified()) << "an export is no save of the device";
    EXPECT_FALSE (PanelDeviceBench::workFileNames().contains ("temp_PanelDevice.xml")) << "nothing left beside the target";
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
}

TEST (DravikControlDeviceExport, ADeviceWithoutPanelsWritesTheFrameAlone)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control);
    ASSERT_NE (device, nullptr);

    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("empty.xml");
    EXPECT_TRUE (device->XexportUniversalControlDesign (target));
    EXPECT_EQ (headerTypeOf (target), XUtility::XXmlType::panelDesign);
    EXPECT_FALSE (rootElements (target).contains ("DRAVIK_PANEL")) << rootElements (target).joinIntoString (", ");
    // The closing root tag shows that the file is complete even with no panels to write.
    EXPECT_TRUE (target.loadFileAsString().trimEnd().endsWith ("</TAVRIN>"));
}

TEST (DravikControlDeviceExport, ATargetThatCannotBeWrittenIsReportedAndNothingIsLeftBehind)
{
    PanelDeviceBench bench;
    auto* device = bench.add<XDravikControlDevice> (PanelDeviceTypes::control);
    ASSERT_NE (device, nullptr);
    ASSERT_NE (device->XcreateDefaultChild(), nullptr);

    XTemporaryFolder folder;
    // A plain file takes the place of the target's folder, so nothing can be created beneath it
    // and the export has to fail.
    const auto notAFolder = folder.writeFile ("plain.txt", "a file");
    XLogCapture log;

    EXPECT_FALSE (device->XexportUniversalControlDesign (notAFolder.getChildFile ("design.xml")));
    EXPECT_TRUE (log.hasMessage ("XDravikControlDevice::XexportUniversalControlDesign: Error creating temp file"))
        << log.getMessages().joinIntoString ("\n");
    // The file in the way must survive the attempt unchanged.
    EXPECT_EQ (notAFolder.loadFileAsString(), "a file");
    EXPECT_FALSE (PanelDeviceBench::workFileNames().contains ("temp_PanelDevice.xml"));
}
