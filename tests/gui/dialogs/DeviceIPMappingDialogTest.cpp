/*
 * Tests the dialog that edits a device's control IP and its list of typed parameters. Opening it
 * hands over the device's values and descriptors, from which the screen builds a row per
 * parameter. The return key commits an edit inside the dialog, and Ok writes the edits to the
 * device's buffer while Cancel drops them. Closing is reported to a result listener together with
 * the id set beforehand.
 */
#include "GenericFieldDialogTestObjects.h"
#include "gui/dialogs/XConsoleDeviceIPMappingDialog.h"
#include "protocol/XGenericFieldTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using namespace GenericFieldDialogs;

    /** A device's DEVICE_PARAM_ID descriptors and its value buffer made from them. */
    struct DeviceParameters
    {
        // Descriptors and values are appended in the same order, so an index means the same
        // parameter in both. The id is raised only after its use in the name, so the first
        // descriptor has id 0 and name "P0".
        DeviceParameters (std::initializer_list<std::pair<int, const char*>> typesAndDefaults)
        {
            int id = 0;

            for (const auto& [type, text] : typesAndDefaults)
            {
                auto* descriptor = descriptors.add (std::make_unique<XGenericParameterKeyDefinition>());
                descriptor->setId (id);
                descriptor->setDataType (type);
                descriptor->setName ("P" + juce::String (id++));
                values.appendFromText (type, text);
            }
        }

        juce::OwnedArray<XGenericParameterKeyDefinition> descriptors;
        XGenericFieldBuffer values;
    };

    // Fixture is a base class, so it is built before the dialog member and destroyed after it.
    class DeviceIPMappingDialog : public ::testing::Test,
                                  protected Fixture
    {
    protected:
        DeviceIPMappingDialog()
        {
            dialog.XaddResultListener (&results);
            // This id comes back as the first number of each reported pair. The second is 0 after
            // Ok and 1 after Cancel.
            dialog.XsetResultId (100);
        }

        /** Opens the dialog as its opener does, sized for the rows. */
        void open (const juce::String& ip, DeviceParameters* device)
        {
            // Without a device both pointers are null, and the dialog must take that as an empty
            // list.
            dialog.XsetDeviceList (ip, device != nullptr ? &device->values : nullptr,
                                   device != nullptr ? &device->descriptors : nullptr);
            const int count = device != nullptr ? device->descriptors.size() : 0;
            // Each row adds 25 to the height, so three rows give 25 * 3 + 180 = 255.
            dialog.setSize (640, count > 0 ? 25 * count + 180 : 130);
        }

        XConsoleDeviceIPMappingScreen& screen()     { return dialog.XgetScreen(); }

        // Declared before the dialog, so the buffers it was given outlive it.
        DeviceParameters three { { X_BINARY, "0a ff 00" }, { X_UINT32, "7" }, { X_DOUBLE, "1.5" } };
        XConsoleDeviceIPMappingDialog dialog;
    };
}

TEST_F (DeviceIPMappingDialog, RowsFollowTheDescriptorsAndTheScreenItsSections)
{
    open ("10.0.0.1", &three);

    EXPECT_EQ (dialog.getBounds().getWidth(), 640);
    EXPECT_EQ (dialog.getHeight(), 255);
    EXPECT_EQ (screen().getBounds().getWidth(), 620);
    EXPECT_EQ (screen().getHeight(), 180);
    EXPECT_TRUE (screen().XisShowingParameters());

    auto& rows = screen().getRows();
    ASSERT_EQ (rows.getNumRows(), 3);
    EXPECT_EQ (rows.getNameLabel (2).getText(), "P2 :");
    EXPECT_EQ (rows.getTypeLabel (1).getText(), "Unsigned 32 bit Integer");
    EXPECT_EQ (rows.getValueEditor (0).getText(), "0a ff 00");
    EXPECT_EQ (rows.getValueEditor (2).getText(), "1.5");
    EXPECT_EQ (rows.getValueEditor (1).getBounds(), juce::Rectangle<int> (345, 120, 205, 20));
    EXPECT_EQ (screen().getIPEditor().getText(), "10.0.0.1");

    // Opening again on the same dialog must clear the three rows left by the first opening.
    open ({}, nullptr);
    EXPECT_EQ (screen().getRows().getNumRows(), 0);
    EXPECT_FALSE (screen().XisShowingParameters());
    EXPECT_EQ (screen().getHeight(), 65);
}

TEST_F (DeviceIPMappingDialog, FewerRowsKeepTheFirstRowsComponentsAndDeleteTheRest)
{
    DeviceParameters five { { X_UINT8, "1" }, { X_UINT8, "2" }, { X_UINT8, "3" }, { X_UINT8, "4" }, { X_UINT8, "5" } };
    open ("10.0.0.1", &five);
    const int childrenWithFive = screen().getNumChildComponents();
    // The addresses are kept to prove that later rows reuse these very components and not
    // equal-looking new ones.
    auto* firstEditor = &screen().getRows().getValueEditor (0);
    auto* secondName = &screen().getRows().getNameLabel (1);

    DeviceParameters two { { X_STRING, "abc" }, { X_BOOL, "1" } };
    two.descriptors[1]->setName ("Power");
    open ("10.0.0.2", &two);

    auto& rows = screen().getRows();
    ASSERT_EQ (rows.getNumRows(), 2);
    EXPECT_EQ (&rows.getValueEditor (0), firstEditor);
    EXPECT_EQ (&rows.getNameLabel (1), secondName);
    EXPECT_EQ (rows.getNameLabel (1).getText(), "Power :");
    EXPECT_EQ (rows.getTypeLabel (1).getText(), "Boolean 8 bit");
    EXPECT_EQ (rows.getValueEditor (0).getText(), "abc");
    // Three rows went, each with a name label, a type label and a value editor: 3 * 3 = 9
    // components.
    EXPECT_EQ (screen().getNumChildComponents(), childrenWithFive - 9);
}

TEST_F (DeviceIPMappingDialog, TheIPIsTakenOnlyAsAnAddress)
{
    open ("10.0.0.1", &three);
    auto& ip = screen().getIPEditor();

    // One text has a part above 255, one is the all-zero address and one has just three parts.
    // Each brings the message and the previous address back.
    for (const auto* refused : { "192.168.1.300", "0.0.0.0", "10.0.0" })
    {
        typeAndReturn (ip, refused);
        EXPECT_EQ (boxes.shown.back().message, "message row 53") << refused;
        EXPECT_EQ (ip.getText(), "10.0.0.1") << refused;
    }

    // An empty text also restores the old address, but silently: the count stays at the three
    // boxes from the loop.
    typeAndReturn (ip, "");
    EXPECT_EQ (ip.getText(), "10.0.0.1");
    EXPECT_EQ (boxes.shown.size(), 3u);

    typeAndReturn (ip, "10.0.0.5");
    EXPECT_EQ (dialog.XgetControlIPText(), "10.0.0.5");
}

TEST_F (DeviceIPMappingDialog, OkWritesTheEditedValuesIntoTheDevice)
{
    open ("10.0.0.1", &three);
    // Text for an unsigned field wraps around, so -1 becomes 0xffffffff once Ok has stored it.
    typeAndReturn (screen().getRows().getValueEditor (1), "-1");
    typeAndReturn (screen().getRows().getValueEditor (0), "");
    EXPECT_EQ (screen().getRows().getValueEditor (0).getText(), "0a ff 00") << "an empty binary text changes nothing";

    // Reads the device's own buffer and not the editor, to show that a committed edit has not
    // reached it yet.
    juce::uint32 value = 0;
    EXPECT_TRUE (three.values.XgetUInt32Field (1, value));
    EXPECT_EQ (value, 7u) << "nothing before Ok";

    click (dialog, "GUI row 79");
    EXPECT_TRUE (three.values.XgetUInt32Field (1, value));
    EXPECT_EQ (value, 0xffffffffu);
    EXPECT_TRUE (dialog.XwasAccepted());
    EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { 100, 0 } }));
}

TEST_F (DeviceIPMappingDialog, CancelLeavesTheDeviceAndTheNextOpeningShowsItsValues)
{
    open ("10.0.0.1", &three);
    typeAndReturn (screen().getRows().getValueEditor (2), "3.14159265");
    // The commit rewrites the editor with the number as the dialog formats it, which is shorter
    // than the typed text.
    EXPECT_EQ (screen().getRows().getValueEditor (2).getText(), "3.14159");

    click (dialog, "GUI row 80");
    double value = 0;
    EXPECT_TRUE (three.values.XgetDoubleField (2, value));
    // An exact comparison works because 1.5 has an exact binary form and the buffer was never
    // written.
    EXPECT_EQ (value, 1.5);
    EXPECT_FALSE (dialog.XwasAccepted());
    EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { 100, 1 } }));

    // The cancelled 3.14159 must not survive in the dialog, so the rows have to be filled from the
    // device again.
    open ("10.0.0.1", &three);
    EXPECT_EQ (screen().getRows().getValueEditor (2).getText(), "1.5");
}

TEST_F (DeviceIPMappingDialog, AWiderDialogWidensTheScreenAndTheRowEditors)
{
    open ("10.0.0.1", &three);
    // The height stays at 255, so the differences below come from the width alone.
    dialog.setSize (700, 255);

    EXPECT_EQ (screen().getWidth(), 676);
    // The value editors take up the whole gain: the screen grows from 620 to 676, which is 56, and
    // 205 + 56 = 261.
    EXPECT_EQ (screen().getRows().getValueEditor (0).getWidth(), 261);
    EXPECT_EQ (screen().getIPEditor().getWidth(), 676 - 245);
    EXPECT_EQ (findChild<juce::TextButton> (dialog, "GUI row 80")->getBounds(), juce::Rectangle<int> (388, 216, 70, 30));
}
