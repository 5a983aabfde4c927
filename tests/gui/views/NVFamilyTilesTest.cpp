/*
 * Drives device tiles through their popup menus and dialog results and checks what comes out. A
 * test builds a device with a definition string, sets its state, calls the tile with an item ID or
 * a dialog result, then reads the traces: commands queued on the proxy, questions and file choices
 * in boxes, requests in dialogs, and log lines. Answers have to be in boxes before the action that
 * uses them. Boxes and dialogs belong to the fixture, not to a device, so their records pile up
 * across the devices of one test unless it clears them.
 */
#include "NetworkTileTestSupport.h"

#include "gui/views/XNVDravikDSPDeviceGUIComponent.h"
#include "gui/views/XNVHalvoranDSPDeviceGUIComponent.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "services/XHalvoranService.h"

#include "XLogCapture.h"
#include "XSerialTestHelpers.h"
#include "XTemporaryFolder.h"
#include "../widgets/WidgetTestHelpers.h"

using namespace NetworkTileTest;

namespace
{
    using Dialog = XCanvasDialogLauncher::Dialog;

    class FamilyTile : public TileFixture
    {
    protected:
        // Runs before the base fixture tears down its members and shared images, so both
        // singletons go while the GUI and the text tables still exist, and neither carries state
        // into the next test.
        ~FamilyTile() override
        {
            XAsyncUserSelectionDialog::XdeleteInstance();
            XHalvoranService::deleteInstance();
        }

        // Expectations name table rows instead of wording, so a reworded text does not break them.
        juce::String message (int row) const  { return XTextLookup::XgetInstance().XgetMessageText (row); }

        juce::File addFile (const std::string& name, const std::string& bytes) const
        {
            // The returned File is just a path; the bytes stay on disk as long as the fixture's
            // folder does.
            return juce::File (folder.addFile (name, bytes).string());
        }

        XTemporaryFolder folder;
    };

    /** A compact image whose tag names the model identifier, as the compact loads check it. */
    std::string compactImage (const char* modelID)
    {
        // The model identifier follows 16 + 4 + 4 characters, so "2021" sits at offsets 24 to 27
        // of a 30-character text. Changing the length of an earlier piece would move it.
        return std::string ("0123456789ABCDEF") + "0001" + "0012" + modelID + "00";
    }

    juce::String withCapabilities (const juce::String& more)
    {
        return juce::String (allCapabilities) + " " + more;
    }
}

//==============================================================================
TEST_F (FamilyTile, MenusOfferWhatTheDeviceCanAndEnableWhatItsStateAllows)
{
    // The menu is a function, so a row's device is built when the loop reaches the row and is gone
    // before the next one starts.
    struct Case
    {
        const char* name;
        std::function<std::vector<MenuEntry>()> menu;
        std::vector<MenuEntry> expected;
    };

    // Expected lists are compared whole and in order: an item shown but disabled is written with
    // false, while an item left out must not be in the menu at all.
    const Case cases[] = {
        { "compact, online, logged out, TCP error",
          [] {
              // A password that has not been entered gives items 1 and 2, with 1 enabled and 2
              // disabled. Load state 2 is what brings in item 20.
              CompactDevice d (allCapabilities);
              d.identity().XsetPassword ("pw");
              d.proxy->XsetDeviceLoadState (2);
              d.setWords (0, 0);
              return menuOf (*d.tile);
          },
          { { 1, true }, { 2, false }, { 3, true }, { 7, false }, { 8, false }, { 9, true }, { 10, false },
            { 12, true }, { 4, true }, { 20, true }, { 13, true } } },

        { "compact, online, muted, flashing, clock behind",
          [] {
              // 0x0006 is 0x0004 for muted plus 0x0002 for flashing: flashing swaps 9 and 10,
              // whereas items 7 and 8 stay disabled on this tile even when muted. The extra word
              // 0x2 adds item 16. With no password set, items 1 and 2 are absent.
              CompactDevice d (allCapabilities);
              d.setWords (0x0006, 0x2);
              return menuOf (*d.tile);
          },
          { { 3, true }, { 7, false }, { 8, false }, { 9, false }, { 10, true }, { 12, true }, { 16, true },
            { 4, true }, { 13, true } } },

        { "compact, offline, image firmware",
          [] {
              // Offline, the capability items remain listed but disabled, set-up item 3 stays
              // enabled, and items 15 and 14 appear.
              CompactDevice d (withCapabilities ("FWTYPE=\"Halvoran_img\""), false);
              d.identity().XsetPassword ("pw");
              return menuOf (*d.tile);
          },
          { { 1, false }, { 2, false }, { 3, true }, { 7, false }, { 8, false }, { 9, false }, { 10, false },
            { 12, false }, { 4, false }, { 15, true }, { 13, false }, { 14, true } } },

        { "compact, offline, archive firmware: no USB recovery",
          [] {
              // This definition leaves out the other capabilities, so their items vanish instead
              // of being disabled. Item 15 needs the image type.
              CompactDevice d ("FWUPGRADE=\"TRUE\" FWTYPE=\"Halvoran_zip\"", false);
              return menuOf (*d.tile);
          },
          { { 3, true }, { 4, false }, { 14, true } } },

        { "compact DSP, online, ready, muted",
          [] {
              // Same mute bit as in the compact row, but here it enables item 8 and disables item
              // 7, with load state 1. Item 11 comes first in this tile's menu.
              CompactDSPDevice d ("MUTE=\"TRUE\"");
              d.proxy->XsetDeviceLoadState (1);
              d.setWords (0x0004, 0);
              return menuOf (*d.tile);
          },
          { { 11, true }, { 3, true }, { 7, false }, { 8, true } } },

        { "rack DSP in recovery mode, offline",
          [] {
              // Bit 11 (0x0800) replaces the whole menu with item 17, whatever the capabilities;
              // being online decides only whether it is enabled.
              RackDSPDevice d (allCapabilities, false);
              d.setWords (1u << 11, 0);
              return menuOf (*d.tile);
          },
          { { 17, false } } },

        { "rack DSP in recovery mode, online",
          [] {
              RackDSPDevice d (allCapabilities);
              d.setWords (1u << 11, 0);
              return menuOf (*d.tile);
          },
          { { 17, true } } },

        { "rack control, online, TCP error, clock behind",
          [] {
              // Load state 2 and extra word 0x2 add neither item 20 nor item 16 here, unlike on
              // the compact tile, and item 1 is disabled although a password is set.
              RackControlDevice d (allCapabilities);
              d.identity().XsetPassword ("pw");
              d.proxy->XsetDeviceLoadState (2);
              d.setWords (0, 0x2);
              return menuOf (*d.tile);
          },
          { { 1, false }, { 2, false }, { 3, true }, { 7, false }, { 8, false }, { 9, true }, { 10, false },
            { 12, true }, { 4, true }, { 13, true } } },

        { "wall panel, offline, image firmware",
          [] {
              // The image type does not bring item 15 to this tile, as it does to the compact one.
              WallPanelDevice d ("FWUPGRADE=\"TRUE\" FWTYPE=\"Halvoran_img\"", false);
              return menuOf (*d.tile);
          },
          { { 3, true }, { 4, false }, { 14, true } } },
    };

    for (const auto& c : cases)
    {
        const auto menu = c.menu();
        // A non-fatal check, so one wrong row does not hide the rows after it; the name tells
        // which one failed.
        EXPECT_EQ (menu, c.expected) << c.name;
    }
}

TEST_F (FamilyTile, MenuTextsComeFromTheInterfaceTable)
{
    // Offline with the image type is a state whose menu holds items 13, 14 and 15 together, which
    // the three texts below need.
    CompactDevice d (withCapabilities ("FWTYPE=\"Halvoran_img\""), false);
    juce::StringArray itemTexts;
    menuOf (*d.tile, &itemTexts);
    EXPECT_TRUE (itemTexts.contains ("USB Firmware Recovery"));
    EXPECT_TRUE (itemTexts.contains ("Remote Reset Device"));
    EXPECT_TRUE (itemTexts.contains ("Remove Device From Dorozoro"));
}

//==============================================================================
TEST_F (FamilyTile, LoginUsesAMaskedBoxNeverLogsThePasswordAndWarnsOnRefusal)
{
    CompactDevice d (allCapabilities);
    d.identity().XsetPassword ("pw");
    // Capturing starts before the first attempt, so the search further down covers what both
    // attempts write.
    XLogCapture log (4);

    // One answer is used per prompt: the first login below gets "wrong", the second gets "pw",
    // which matches the identity's password.
    boxes.textAnswers = { juce::String ("wrong"), juce::String ("pw") };
    d.tile->XperformPopupAction (1);

    ASSERT_EQ (boxes.textInputs.size(), 1u);
    EXPECT_TRUE (boxes.textInputs[0].isPassword);
    EXPECT_EQ (boxes.textInputs[0].title, "Change Password");
    EXPECT_EQ (boxes.textInputs[0].message, message (40));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, message (47));
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    // The tooltip shows the lock state from the user's side: row 26 while the password is refused,
    // row 32 once it is accepted.
    EXPECT_EQ (d.tile->getTooltip(), XUtility::XgetHintText (26)) << "still locked";

    d.tile->XperformPopupAction (1);
    // The list is cumulative, so a count still at 1 means the second attempt added no box.
    EXPECT_EQ (boxes.shown.size(), 1u) << "the right password warns nothing";
    EXPECT_TRUE (d.proxy->XisPasswordAccepted());
    EXPECT_EQ (d.tile->getTooltip(), XUtility::XgetHintText (32));

    const auto logged = log.getLines().joinIntoString ("\n");
    EXPECT_FALSE (logged.contains ("wrong"));

    // Logging out asks, then logs in with nothing.
    boxes.answers = { true };
    d.tile->XperformPopupAction (2);
    EXPECT_EQ (boxes.shown.back().message, message (62));
    EXPECT_FALSE (d.proxy->XisPasswordAccepted());
}

TEST_F (FamilyTile, DeviceCommandsAreQueuedWithTheirArgumentsAfterTheirQuestions)
{
    // Empty fields switch checks off: no answers means the item asks nothing, a void argument is
    // not compared, and an empty question is not looked for.
    struct Case { const char* name; int item; std::vector<bool> answers; int command; juce::var argument; juce::String question; };
    const juce::String proceed = XTextLookup::XgetInstance().XgetMessageText (36);
    const Case cases[] = {
        { "flash",            9,  {},     2,  true,  {} },
        { "stop flashing",    10, {},     2,  false, {} },
        { "clear user data",  12, { true }, 16, {},  message (73) + "Foyer" + proceed },
        { "remote reset",     13, { true }, 0,  {},  message (31) + "Foyer" + proceed },
    };

    for (const auto& c : cases)
    {
        // The new device starts with an empty queue, but the boxes outlive it and have to be
        // cleared by hand for each row.
        CompactDevice d (allCapabilities);
        boxes.shown.clear();
        boxes.answers = std::deque<bool> (c.answers.begin(), c.answers.end());

        d.tile->XperformPopupAction (c.item);

        // Fatal because the next line reads the first entry; it ends the whole test, not just this
        // row.
        ASSERT_EQ (d.proxy->queued.size(), 1u) << c.name;
        EXPECT_EQ (d.proxy->queued[0].command, c.command) << c.name;

        // A false argument is not void, so "stop flashing" is still compared and must send false
        // where "flash" sends true.
        if (! c.argument.isVoid())
        {
            EXPECT_EQ (d.proxy->queued[0].arguments[0], c.argument) << c.name;
        }

        if (c.question.isNotEmpty())
        {
            ASSERT_EQ (boxes.shown.size(), 1u) << c.name;
            EXPECT_EQ (boxes.shown[0].message, c.question) << c.name;
        }

        // A cancelled question queues nothing.
        if (! c.answers.empty())
        {
            boxes.answers = { false };
            d.tile->XperformPopupAction (c.item);
            // The single entry is the command accepted above; a second one would mean that the
            // refusal was ignored.
            EXPECT_EQ (d.proxy->queued.size(), 1u) << c.name;
        }
    }
}

TEST_F (FamilyTile, ResetIsLoggedClockItemSetsTheClockAndResyncTakesTheProxyOffline)
{
    CompactDevice d (allCapabilities);
    XLogCapture log (4);
    // One answer for the reset question of item 13 and one for the clock question of item 16.
    boxes.answers = { true, true };

    d.tile->XperformPopupAction (13);
    EXPECT_TRUE (log.hasMessage ("XNVHalvoranDeviceGUIComponent->XperformPopupAction ID pressed : 13"));

    // Actions are called by ID without building a menu, so the flag is set here to match the state
    // in which item 16 is offered.
    d.identity().XsetLocalFlags (0x2);
    d.tile->XperformPopupAction (16);
    EXPECT_TRUE (boxes.shown.back().message.startsWith (message (397)));
    // The first 0 comes from item 13. Item 16 then adds 25 followed by another 0, so setting the
    // clock ends with the same command as a remote reset.
    EXPECT_EQ (d.queuedCommands(), (std::vector<int> { 0, 25, 0 }));

    d.tile->XperformPopupAction (20);
    EXPECT_FALSE (d.proxy->XgetOnlineFlag());
}

TEST_F (FamilyTile, CompactDSPMutesAfterAskingOthersLeaveMuteToTheBase)
{
    CompactDSPDevice dsp ("MUTE=\"TRUE\"");
    boxes.answers = { true };
    dsp.tile->XperformPopupAction (7);
    EXPECT_TRUE (boxes.shown.back().message.startsWith (message (32) + "Foyer"));
    // Fatal, since the argument of the first entry is read next.
    ASSERT_EQ (dsp.queuedCommands(), (std::vector<int> { 3 }));
    EXPECT_EQ (dsp.proxy->queued[0].arguments[0], juce::var (true));

    CompactDevice plain ("MUTE=\"TRUE\"");
    // Created after the DSP tile has acted, so the line found below can only come from the plain
    // compact tile.
    XLogCapture log (1);
    plain.tile->XperformPopupAction (7);
    EXPECT_TRUE (plain.proxy->queued.empty());
    EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains ("Invalid Popup menu action ID=7"));
}

//==============================================================================
TEST_F (FamilyTile, FirmwareUpgradeAsksThenChoosesAFileByTheDevicesFirmwareType)
{
    // tileKind 0 is compact, 1 rack DSP and anything else rack control. A row sets either pattern
    // or logLine: a null pattern means that no file chooser may open and that the log line must
    // give the reason.
    struct Case { const char* name; const char* definition; int tileKind; const char* pattern; const char* logLine; };
    // The same type ends differently by tile: "Dravik_xfw" is invalid on the compact tile but asks
    // for *.zip on both rack tiles, and "Halvoran_img" counts as no type on the rack DSP tile but
    // asks for *.img on rack control.
    const Case cases[] = {
        { "compact, no type",       "",                         0, nullptr, "XNVHalvoranDeviceGUIComponent->XmodalDialogResultCallback FW Type NONE. Skip operation" },
        { "compact, image",         "FWTYPE=\"Halvoran_img\"",  0, "*.img", nullptr },
        { "compact, archive",       "FWTYPE=\"Halvoran_zip\"",  0, "*.zip", nullptr },
        { "compact, Android",       "FWTYPE=\"Android_zip\"",   0, "*.zip", nullptr },
        { "compact, rack type",     "FWTYPE=\"Dravik_xfw\"",    0, nullptr, "XNVHalvoranDeviceGUIComponent->XmodalDialogResultCallback Invalid firmware type. Skip operation" },
        { "rack DSP, rack type",    "FWTYPE=\"Dravik_xfw\"",    1, "*.zip", nullptr },
        { "rack DSP, image",        "FWTYPE=\"Halvoran_img\"",  1, nullptr, "XNVDravikDSPDeviceGUIComponent->XmodalDialogResultCallback FW Type NONE. Skip operation" },
        { "rack DSP, no type",      "",                         1, nullptr, "XNVDravikDSPDeviceGUIComponent->XmodalDialogResultCallback FW Type NONE. Skip operation" },
        { "rack control, rack type", "FWTYPE=\"Dravik_xfw\"",   2, "*.zip", nullptr },
        { "rack control, image",    "FWTYPE=\"Halvoran_img\"",  2, "*.img", nullptr },
        { "rack control, no type",  "",                         2, nullptr, "XNVDravikControlDeviceGUIComponent->XmodalDialogResultCallback FW Type NONE. Skip operation" },
    };

    for (const auto& c : cases)
    {
        const auto definition = withCapabilities (c.definition);
        // The three harness types share no base class, so each has its own owner. The raw tile
        // pointer below borrows from whichever is filled and is valid until the end of this
        // iteration.
        std::unique_ptr<CompactDevice> compact;
        std::unique_ptr<RackDSPDevice> rack;
        std::unique_ptr<RackControlDevice> control;
        XNVDeviceGUIComponent* tile = nullptr;

        if (c.tileKind == 0)       { compact = std::make_unique<CompactDevice> (definition); tile = compact->tile.get(); }
        else if (c.tileKind == 1)  { rack = std::make_unique<RackDSPDevice> (definition); tile = rack->tile.get(); }
        else                       { control = std::make_unique<RackControlDevice> (definition); tile = control->tile.get(); }

        boxes.shown.clear();
        boxes.fileChoices.clear();
        // False answers the first call of item 4, true the second, so each row covers refusal and
        // acceptance on the same tile.
        boxes.answers = { false, true };
        XLogCapture log (4);

        tile->XperformPopupAction (4);
        EXPECT_TRUE (boxes.fileChoices.empty()) << c.name << ": cancelled";

        tile->XperformPopupAction (4);
        // One question per call makes two. It also shows that a missing or invalid type is
        // reported in the log and not in a further box.
        ASSERT_EQ (boxes.shown.size(), 2u) << c.name;
        EXPECT_EQ (boxes.shown[1].message, message (207)) << c.name;

        if (c.pattern != nullptr)
        {
            ASSERT_EQ (boxes.fileChoices.size(), 1u) << c.name;
            EXPECT_EQ (boxes.fileChoices[0].pattern, c.pattern) << c.name;
            EXPECT_EQ (boxes.fileChoices[0].title, message (215)) << c.name;
            EXPECT_EQ (boxes.fileChoices[0].folder, juce::File::getSpecialLocation (juce::File::userHomeDirectory)) << c.name;
        }
        else
        {
            EXPECT_TRUE (boxes.fileChoices.empty()) << c.name;
            EXPECT_TRUE (log.hasMessage (c.logLine)) << c.name;
        }
    }
}

TEST_F (FamilyTile, AFirmwareFileIsLoadedOrItsProblemShownAndNothingQueued)
{
    // The definition below has BOOT_ID 0x2021, so an image tagged 2022 must be refused.
    const auto wrongModel = addFile ("other.hex", compactImage ("2022"));
    const auto android = addFile ("panel.zip", "application archive");
    // Only a path is formed; no file of that name is created.
    const auto missing = folder.getFolder().getChildFile ("missing.img");

    {
        CompactDevice d (withCapabilities ("FWTYPE=\"Halvoran_img\" BOOT_ID=\"0x2021\""));
        XLogCapture log (4);
        boxes.fileAnswers = { missing, wrongModel };

        // The callback takes the dialog's ID first and the result second: 3 is the upgrade
        // question and 0 its Ok. Calling it directly skips the question, so no yes/no answer is
        // prepared.
        dynamic_cast<XModalDialogResultListener&> (*d.tile).XmodalDialogResultCallback (3, 0);
        EXPECT_TRUE (log.hasMessage ("XNVHalvoranDeviceGUIComponent->XmodalDialogResultCallback Cannot locate firmware file: "
                                     + missing.getFullPathName()));
        EXPECT_TRUE (boxes.shown.empty()) << "a missing file shows no box";

        dynamic_cast<XModalDialogResultListener&> (*d.tile).XmodalDialogResultCallback (3, 0);
        ASSERT_EQ (boxes.shown.size(), 1u);
        EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
        // Only the start is compared, because the reason for the refusal follows the row's text.
        EXPECT_TRUE (boxes.shown[0].message.startsWith (message (213))) << boxes.shown[0].message;
        EXPECT_TRUE (d.proxy->queued.empty());
    }

    {
        CompactDevice d (withCapabilities ("FWTYPE=\"Android_zip\""));
        // The previous block left its warning in the shared list, and the count below expects one
        // box.
        boxes.shown.clear();
        boxes.fileAnswers = { android };
        dynamic_cast<XModalDialogResultListener&> (*d.tile).XmodalDialogResultCallback (3, 0);
        // The file holds plain text and is queued all the same, so its content is not checked as
        // an archive at this step.
        EXPECT_EQ (d.queuedCommands(), (std::vector<int> { 23 }));
        ASSERT_EQ (boxes.shown.size(), 1u);
        EXPECT_EQ (boxes.shown[0].message, message (209));

        // Result 1 (cancel) loads nothing.
        dynamic_cast<XModalDialogResultListener&> (*d.tile).XmodalDialogResultCallback (3, 1);
        EXPECT_EQ (d.proxy->queued.size(), 1u);
    }
}

TEST_F (FamilyTile, RackDSPCpuBoardRecoveryAsksChoosesAnXfwFileAndLogsAMissingOne)
{
    RackDSPDevice d (allCapabilities);
    // The same bit that reduces the menu to item 17.
    d.setWords (1u << 11, 0);
    const auto missing = folder.getFolder().getChildFile ("missing.xfw");
    boxes.answers = { true };
    boxes.fileAnswers = { missing };
    XLogCapture log (4);

    d.tile->XperformPopupAction (17);

    EXPECT_EQ (boxes.shown.at (0).message, message (328));
    ASSERT_EQ (boxes.fileChoices.size(), 1u);
    // Recovery asks for *.xfw, while the ordinary upgrade of this tile asks for *.zip.
    EXPECT_EQ (boxes.fileChoices[0].pattern, "*.xfw");
    EXPECT_TRUE (log.hasMessage ("XNVDravikDSPDeviceGUIComponent->XperformPopupAction Cannot locate firmware recovery file: "
                                 + missing.getFullPathName()));

    // A file of another model: the device's reason in a warning, nothing queued.
    boxes.answers = { true };
    boxes.fileAnswers = { addFile ("other.xfw", "not a recovery file") };
    d.tile->XperformPopupAction (17);
    // The confirmation question is recorded too, so the warning is the last box and not the only
    // one.
    EXPECT_EQ (boxes.shown.back().icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_TRUE (d.proxy->queued.empty());
}

//==============================================================================
TEST_F (FamilyTile, UsbRecoveryChoosesImageAndPortThenLoadsAndOpensTheUpgradeDialog)
{
    // Two USB devices with one port each, in different layouts: ttyUSB0 has a directory of its own
    // below the interface, ttyACM0 hangs directly on it. Both have to be listed.
    XSerialTest::DeviceTree tree;
    tree.addUsbDevice ("pci0000:00/usb1/1-1", "USB Serial Port");
    tree.addTty ("ttyUSB0", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0");
    tree.addUsbDevice ("pci0000:00/usb1/1-2", "Board CDC");
    tree.addTty ("ttyACM0", "pci0000:00/usb1/1-2/1-2:1.0");
    // Read from the same tree as the tile gets, so ports[1] can be compared with the second entry
    // of the dialog at the end.
    const auto ports = XSerialPortList (tree.get()).getAllKeys();
    ASSERT_EQ (ports.size(), 2);

    CompactDevice d (withCapabilities ("FWTYPE=\"Halvoran_img\" BOOT_ID=\"0x2021\""), false);
    auto& tile = dynamic_cast<XNVHalvoranDeviceGUIComponent&> (*d.tile);
    // Has to come before item 15, which offers the ports found in this tree.
    tile.setSerialDeviceTree (tree.get());
    const auto image = addFile ("application.hex", compactImage ("2021"));

    // Either question cancelled: nothing chosen.
    boxes.answers = { true, false };
    tile.XperformPopupAction (15);
    EXPECT_TRUE (boxes.fileChoices.empty());

    boxes.answers = { true, true };
    boxes.fileAnswers = { image };
    tile.XperformPopupAction (15);
    // The cancelled run above left boxes 0 and 1, so the questions of this run are 2 and 3.
    EXPECT_EQ (boxes.shown[2].message, message (244));
    EXPECT_EQ (boxes.shown[3].message, message (215));
    ASSERT_EQ (boxes.fileChoices.size(), 1u);
    EXPECT_EQ (boxes.fileChoices[0].pattern, "*.img");
    // The tile keeps the path because the image is loaded later, when the result of the port
    // dialog arrives.
    EXPECT_EQ (tile.getRecoveryImagePath(), image.getFullPathName());

    // The port is chosen in the selection dialog; its Ok reaches the tile as result (1, 0).
    auto* selection = XAsyncUserSelectionDialog::XgetExistingInstance();
    ASSERT_NE (selection, nullptr);
    // The dialog appears through the message loop, so messages are pumped until it shows.
    ASSERT_TRUE (pumpUntil ([selection] { return selection->isShowing(); }));
    juce::ComboBox* choices = findChild<juce::ComboBox> (*selection);
    ASSERT_NE (choices, nullptr);
    EXPECT_EQ (choices->getNumItems(), 2);
    // Picks the second port, so code that always took the first would fail. The synchronous
    // notification makes the choice known before Ok is clicked.
    choices->setSelectedItemIndex (1, juce::sendNotificationSync);

    juce::TextButton* ok = nullptr;

    for (auto* child : selection->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Ok")
            ok = button;

    ASSERT_NE (ok, nullptr);
    // triggerClick posts a message, so the command is queued only once the loop runs.
    ok->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! d.proxy->queued.empty(); }));

    const auto command = d.proxy->onlyCommand();
    EXPECT_EQ (command.command, 24);
    ASSERT_NE (d.device->getFirmwareImage(), nullptr);
    EXPECT_EQ (d.device->getFirmwareImage()->getDescription(), ports[1]) << "the port chosen in the dialog";
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].dialog, Dialog::deviceUSBUpgrade);
    EXPECT_EQ (dialogs.requests[0].title, "Device USB Firmware Recovery");
    EXPECT_EQ (dialogs.requests[0].resultID, 2);
    EXPECT_EQ (dialogs.requests[0].subjects[0], d.device.get());

    // The upgrade dialog closing with -1 reaches the tile once; the tile then leaves the registry.
    XModalDialogResultListener::XdispatchResult (-1, 2);
    // XdispatchResult takes the result first and the ID second, the reverse of the callback: this
    // is Ok (0) for the port dialog (1), sent after the upgrade dialog (2) has closed.
    XModalDialogResultListener::XdispatchResult (0, 1);
    EXPECT_EQ (d.proxy->queued.size(), 1u) << "the tile left the registry: a late port result loads nothing";
}

TEST_F (FamilyTile, UsbRecoveryPortResultsOtherThanOkAndMissingImagesLoadNothing)
{
    CompactDevice d (withCapabilities ("FWTYPE=\"Halvoran_img\" BOOT_ID=\"0x2021\""), false);
    auto& listener = dynamic_cast<XModalDialogResultListener&> (*d.tile);
    XLogCapture log (4);

    listener.XmodalDialogResultCallback (1, 1);
    EXPECT_TRUE (d.proxy->queued.empty());
    EXPECT_FALSE (log.getMessages().joinIntoString ("\n").contains ("Cannot locate")) << "a cancelled choice looks for nothing";

    // Ok without an image chosen beforehand: the tile has no path stored, so the expected line
    // ends after the colon.
    listener.XmodalDialogResultCallback (1, 0);
    EXPECT_TRUE (d.proxy->queued.empty());
    EXPECT_TRUE (log.hasMessage ("XNVHalvoranDeviceGUIComponent->XmodalDialogResultCallback Cannot locate firmware file: "));
    EXPECT_TRUE (dialogs.requests.empty());
}

//==============================================================================
TEST_F (FamilyTile, OpenButtonWaitsForLoginThenAsksTheDisplayToOpenTheDevice)
{
    CompactDSPDevice d ("");
    d.identity().XsetPassword ("pw");
    d.proxy->XsetDeviceLoadState (1);
    d.setWords (0, 0);
    auto& tile = dynamic_cast<XNVHalvoranDSPDeviceGUIComponent&> (*d.tile);
    // setWords makes the tile reread its data; the button is brought up to date by this call,
    // which therefore follows each change in this test.
    tile.XupdateAccessState();
    RecordingTileListener display;
    tile.XaddListener (&display);

    auto* button = findChild<juce::TextButton> (tile);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Open Device to Control");
    // 50 pixels free on either side, 20 high, and starting 30 above the bottom edge, which leaves
    // a gap of 10 below.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (50, tile.getHeight() - 30, tile.getWidth() - 100, 20));
    EXPECT_FALSE (button->isEnabled());
    EXPECT_EQ (button->getTooltip(), "Device not login!");

    // Changes accumulate, so the order of the rows matters: when the proxy goes offline, the 0x8
    // flag and load state 3 still apply, yet row 0 must win.
    struct Case { const char* name; std::function<void()> change; int hintRow; };
    const Case cases[] = {
        // Each case adds a reason that outranks the ones before.
        { "incompatible", [&] { d.setWords (0, 0x8); },              2 },
        { "not ready",    [&] { d.proxy->XsetDeviceLoadState (3); }, 1 },
        { "offline",      [&] { d.proxy->XsetOnlineFlag (false); },  0 },
    };

    for (const auto& c : cases)
    {
        c.change();
        tile.XupdateAccessState();
        EXPECT_EQ (button->getTooltip(), XUtility::XgetHintText (c.hintRow)) << c.name;
        EXPECT_FALSE (button->isEnabled()) << c.name;
    }

    // Takes back the three reasons, then supplies the password the identity expects, leaving
    // nothing that blocks the button.
    d.proxy->XsetOnlineFlag (true);
    d.proxy->XsetDeviceLoadState (1);
    d.setWords (0, 0);
    d.device->XsetLocalPassword ("pw", false);
    tile.XupdateAccessState();
    EXPECT_TRUE (button->isEnabled());
    EXPECT_EQ (button->getTooltip(), XUtility::XgetHintText (4));

    button->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! display.opened.empty(); }));
    EXPECT_EQ (display.opened[0].device, d.device.get());
    EXPECT_EQ (display.opened[0].x, tile.XgetComponentX());
    EXPECT_EQ (display.opened[0].y, tile.XgetComponentY());
}

TEST_F (FamilyTile, SetUpItemsOpenTheDialogOfTheDevicesKind)
{
    // The three devices share one list of requests, so the indices below follow the order in which
    // item 3 is called. DANTE="TRUE" alone switches the compact tile to the other dialog.
    CompactDevice plain ("");
    plain.tile->XperformPopupAction (3);
    CompactDevice withDanteSupport ("DANTE=\"TRUE\"");
    withDanteSupport.tile->XperformPopupAction (3);
    RackControlDevice control ("");
    control.tile->XperformPopupAction (3);

    ASSERT_EQ (dialogs.requests.size(), 3u);
    EXPECT_EQ (dialogs.requests[0].dialog, Dialog::deviceSetup);
    EXPECT_EQ (dialogs.requests[0].title, "Device Setup");
    EXPECT_EQ (dialogs.requests[0].subjects[0], plain.device.get());
    EXPECT_EQ (dialogs.requests[1].dialog, Dialog::deviceForceDanteSetup);
    EXPECT_EQ (dialogs.requests[2].dialog, Dialog::deviceSetup);
    EXPECT_EQ (dialogs.requests[2].resultID, 0);

    // The rack control panel only logs its login items.
    XLogCapture log (4);
    control.tile->XperformPopupAction (1);
    EXPECT_TRUE (log.hasMessage ("XNVDravikControlDeviceGUIComponent->XperformPopupAction ID pressed : 1"));
    EXPECT_TRUE (boxes.textInputs.empty());
}

TEST_F (FamilyTile, TheUpgradeNoticeCoversTheTileWhileTheFirmwareIsUpgraded)
{
    CompactDevice d ("");
    // Taken before the flag is set, as the reference. The sampled pixel lies 4 from the left and 4
    // from the bottom edge, and a snapshot needs no window on screen.
    const auto before = d.tile->createComponentSnapshot (d.tile->getLocalBounds()).getPixelAt (4, d.tile->getHeight() - 4);
    d.identity().XsetUpgrading (true);
    // Setting the flag alone does not tell the tile; it has to reread its model first.
    d.tile->XobtainDataFromModel();
    const auto during = d.tile->createComponentSnapshot (d.tile->getLocalBounds()).getPixelAt (4, d.tile->getHeight() - 4);
    // Brightness runs from 0 to 1, so the notice must be clearly lighter than what it covers, not
    // just different.
    EXPECT_GT (during.getBrightness(), before.getBrightness() + 0.3f);
}
