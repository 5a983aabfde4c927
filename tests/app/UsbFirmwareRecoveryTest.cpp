/*
 * Drives the USB firmware recovery from its first warning to the upgrade dialog, with scripted
 * message boxes, a device tree built by the test and real prompts run through the message loop. A
 * run asks its questions, reads a device code from the end of the image text, offers the models
 * for that code, then the serial ports, and last loads the image through a temporary device. The
 * prompts' results arrive at Receiver, which passes them to handleResult, and that leads to the
 * next step. A test therefore sets the box answers before it starts a run, then takes turns
 * waiting for a prompt and picking from it.
 */
#include "app/UsbFirmwareRecovery.h"
#include "gui/dialogs/XConsoleDeviceUSBUpgradeDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XTavrinFirmware.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XProxyProcessorPool.h"
#include "transport/XNetworkTimerManager.h"

#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XScopedDefinitionLibraries.h"
#include "XSerialTestHelpers.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;

    /** A one-line image text whose trailer carries the two code bytes; its line is intact. */
    std::string imageWithCode (juce::uint8 high, juce::uint8 low)
    {
        // The format gives 14 characters and the terminator, which fit the 16 here. For 0x20 and
        // 0x21 the trailer is "00010004202100" and the whole text is 18 characters long.
        char trailer[16];
        std::snprintf (trailer, sizeof (trailer), "00010004%02X%02X00", (unsigned) high, (unsigned) low);
        return std::string ("0060") + trailer;
    }

    bool hasMessageStartingWith (const XLogCapture& log, const juce::String& start)
    {
        // Compares the beginning alone, so a caller can leave out the part of a message that
        // varies.
        for (const auto& text : log.getMessages())
            if (text.startsWith (start))
                return true;

        return false;
    }

    /** Hands the chain's results back as the Console does: it leaves the registry first. */
    class Receiver final : public XModalDialogResultListener
    {
    public:
        // Covers a test that ends with a prompt unanswered, when no callback has taken the
        // receiver off the registry.
        ~Receiver() override { XremoveListener (this); }

        void XmodalDialogResultCallback (int resultId, int modalResult) override
        {
            // Leaves before the result is passed on, because handleResult may open the next
            // prompt, whose result must arrive here too. Removing afterwards could undo a
            // registration made for that prompt.
            XremoveListener (this);
            results.emplace_back (resultId, modalResult);

            if (recovery != nullptr)
                recovery->handleResult (resultId, modalResult);
        }

        // Not owned. The fixture sets it, and whoever replaces the fixture's recovery has to set
        // it again.
        UsbFirmwareRecovery* recovery = nullptr;
        std::vector<std::pair<int, int>> results;
    };

    class UsbRecovery : public ::testing::Test
    {
    protected:
        // Puts two serial ports in the tree. The port list does not follow the order in which they
        // are added: entry 0 is "Board CDC (ttyACM0)", so entry 1 is the port on ttyUSB0.
        UsbRecovery()
        {
            tree.addUsbDevice ("pci0000:00/usb1/1-1", "USB Serial Port");
            tree.addTty ("ttyUSB0", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0");
            tree.addUsbDevice ("pci0000:00/usb1/1-2", "Board CDC");
            tree.addTty ("ttyACM0", "pci0000:00/usb1/1-2/1-2:1.0");
            recovery = std::make_unique<UsbFirmwareRecovery> (receiver, tree.get());
            receiver.recovery = recovery.get();
        }

        ~UsbRecovery() override
        {
            // The recovery goes first, then the windows, then the singletons. The windows are
            // closed without a result because a result would travel through the receiver to the
            // recovery that has just been destroyed. The last pump handles what is still in the
            // message queue while the gui member exists.
            recovery.reset();

            for (juce::Component* dialog : { (juce::Component*) XAsyncUserSelectionDialog::XgetExistingInstance(),
                                             (juce::Component*) XConsoleDeviceUSBUpgradeDialog::XgetExistingInstance() })
                if (dialog != nullptr)
                    XcloseDialogWindowWithoutResult (*dialog);

            XAsyncUserSelectionDialog::XdeleteInstance();
            XConsoleDeviceUSBUpgradeDialog::XdeleteInstance();
            XProxyProcessorPool::XdeleteInstance();
            XNetworkTimerManager::XshutdownInstance();
            pumpFor (10);
        }

        // The text expected for a row of the message table: message (244) is "message row 244".
        static juce::String message (int row)  { return "message row " + juce::String (row); }

        juce::File addImage (const std::string& name, const std::string& text) const
        {
            return juce::File (folder.addFile (name, text).string());
        }

        /** Answers the warnings and the file choices of one run. */
        void answer (std::initializer_list<bool> boxAnswers, std::initializer_list<juce::File> files)
        {
            // Both lists are used up in order. A file choice that finds no answer left counts as
            // cancelled, which tests use by listing fewer files than the run asks for.
            boxes.answers = boxAnswers;
            boxes.fileAnswers = files;
        }

        /** The selection prompt when it is on screen, else null. */
        static XAsyncUserSelectionDialog* prompt()
        {
            // The instance outlives its window and can still be asked for its selection after Ok,
            // so its existence alone does not mean that a prompt is open.
            auto* selection = XAsyncUserSelectionDialog::XgetExistingInstance();
            return selection != nullptr && selection->isShowing() ? selection : nullptr;
        }

        static juce::String promptTitle()
        {
            auto* window = prompt() != nullptr ? prompt()->findParentComponentOfClass<juce::DialogWindow>() : nullptr;
            return window != nullptr ? window->getName() : juce::String();
        }

        static juce::StringArray promptChoices()
        {
            // Empty both without a prompt and for a prompt with nothing to offer, so a test that
            // cares about the difference also checks prompt().
            juce::StringArray texts;

            if (auto* box = prompt() != nullptr ? findChild<juce::ComboBox> (*prompt()) : nullptr)
                for (int i = 0; i < box->getNumItems(); ++i)
                    texts.add (box->getItemText (i));

            return texts;
        }

        /** Picks a position (none for an empty list) and presses the prompt's button; the result arrives. */
        void pick (int index, const char* button = "Ok")
        {
            auto* selection = prompt();
            ASSERT_NE (selection, nullptr);

            // Sent synchronously, so the dialog knows the selection before the button is clicked.
            if (index >= 0)
                findChild<juce::ComboBox> (*selection)->setSelectedItemIndex (index, juce::sendNotificationSync);

            // triggerClick() posts the click instead of running it, so the count is taken first
            // and the loop is pumped until it grows. The receiver stores a result and calls
            // handleResult in the same callback, so the recovery has dealt with the result when
            // this returns.
            const auto before = receiver.results.size();
            findChild<juce::TextButton> (*selection, button)->triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return receiver.results.size() > before; }));
        }

        /** Runs a recovery with the image up to the model prompt. */
        void runToModelPrompt (const juce::File& image)
        {
            answer ({ true, true }, { image });
            recovery->startRecovery();
            ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
        }

        // Built first and destroyed last, so the JUCE objects below live inside it. The recovery
        // is declared after the receiver and the tree it is constructed with.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        // The first table leads from a code to model names: 0x2021 has four, 0x0120 has "Omega",
        // and 0x3031 has an entry without names. The second holds the device definitions: "Alpha"
        // under its own name, "Beta" as "Beta-ND", "Gamma" as "Gamma-N" with a different BOOT_ID,
        // and none for "Delta".
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinDeviceModelComponentConf_xml",
              "<DEFINITION ID=\"240301\" NAME=\"Compact Family\" BOOT_ID=\"0x2021\" PROXY_ID=\"300001\""
              " T_1=\"Alpha\" T_2=\"Beta\" T_3=\"Gamma\" T_4=\"Delta\"/>"
              "<DEFINITION ID=\"240302\" NAME=\"Nameless\" BOOT_ID=\"0x3031\" PROXY_ID=\"300001\"/>"
              "<DEFINITION ID=\"240303\" NAME=\"Other Family\" BOOT_ID=\"0x0120\" PROXY_ID=\"300001\" T_1=\"Omega\"/>" },
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"700801\" NAME=\"Alpha\" DESC=\"Alpha\" BOOT_ID=\"0x2021\"/>"
              "<DEFINITION ID=\"700802\" NAME=\"Beta-ND\" DESC=\"Beta\" BOOT_ID=\"0x2021\"/>"
              "<DEFINITION ID=\"700803\" NAME=\"Gamma-N\" DESC=\"Gamma\" BOOT_ID=\"0x3031\"/>" } } };
        XSerialTest::DeviceTree tree;
        XTemporaryFolder folder;
        Receiver receiver;
        std::unique_ptr<UsbFirmwareRecovery> recovery;
    };
}

//==============================================================================
TEST_F (UsbRecovery, ImageModelAndPortLeadToTheLoadAndTheUpgradeDialog)
{
    // Read straight from the tree, to compare with what the port prompt offers later.
    const auto ports = XSerialPortList (tree.get()).getAllKeys();
    ASSERT_EQ (ports.size(), 2);
    const auto image = addImage ("normal.img", imageWithCode (0x20, 0x21));

    runToModelPrompt (image);

    // One box for the erase warning and one that announces the file choice; both take an answer
    // from the script.
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[0].message, message (244));
    EXPECT_EQ (boxes.shown[0].icon, Icon::question);
    EXPECT_EQ (boxes.shown[0].buttons, Buttons::okCancel);
    EXPECT_EQ (boxes.shown[1].message, message (215));
    ASSERT_EQ (boxes.fileChoices.size(), 1u);
    EXPECT_EQ (boxes.fileChoices[0].mode, XMessageBoxPresenter::FileMode::open);
    EXPECT_EQ (boxes.fileChoices[0].title, message (215));
    EXPECT_EQ (boxes.fileChoices[0].pattern, "*.img");
    EXPECT_EQ (boxes.fileChoices[0].folder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    EXPECT_EQ (recovery->getMode(), UsbFirmwareRecovery::recoveryMode);
    EXPECT_EQ (recovery->getFirmwarePath(), image.getFullPathName());
    // The two code bytes from the trailer, the first one high: 0x20 and 0x21 make 0x2021.
    EXPECT_EQ (recovery->getDeviceCode(), 0x2021);
    EXPECT_EQ (promptTitle(), "GUI row 682");
    EXPECT_EQ (promptChoices(), juce::StringArray ({ "Alpha", "Beta", "Gamma", "Delta" }));

    // "Beta" is defined only as "Beta-ND": the third name looked up.
    pick (1);
    // 11 is the model prompt and 12 the port prompt. The second number is 0 for Ok and 1 for
    // Cancel.
    EXPECT_EQ (receiver.results.back(), std::make_pair (11, 0));
    EXPECT_EQ (recovery->getChosenModel(), "Beta");
    ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
    EXPECT_EQ (promptTitle(), "GUI row 679");
    EXPECT_EQ (promptChoices(), ports);

    // Takes the second port, so a chain that falls back on the first entry would fail the
    // description check below.
    pick (1);
    EXPECT_EQ (receiver.results.back(), std::make_pair (12, 0));

    // No waiting is needed for the device, since it is made within the callback that pick() has
    // waited for.
    auto* device = recovery->getTemporaryDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_NE (recovery->getTemporaryProxy()->getDeviceDefinition(), nullptr);
    EXPECT_EQ (recovery->getTemporaryProxy()->getDeviceDefinition()->XgetName(), "Beta-ND");
    ASSERT_NE (device->getFirmwareImage(), nullptr);
    EXPECT_EQ (device->getFirmwareImage()->getDescription(), ports[1]) << "the port chosen in the prompt";

    auto* upgrade = XConsoleDeviceUSBUpgradeDialog::XgetExistingInstance();
    ASSERT_NE (upgrade, nullptr);
    ASSERT_TRUE (pumpUntil ([upgrade] { return upgrade->isShowing(); }));
    EXPECT_EQ (upgrade->XgetDevice(), device);
    EXPECT_EQ (dynamic_cast<juce::Label*> (upgrade->getChildComponent (0))->getText(), "GUI row 678");
    EXPECT_EQ (upgrade->findParentComponentOfClass<juce::DialogWindow>()->getName(), "GUI row 681");
    EXPECT_EQ (boxes.shown.size(), 2u) << "no warning on a load the device took";

    // The upgrade dialog's own result is not the chain's business.
    XcloseDialogWindowWithoutResult (*upgrade);
    // False tells the caller that the result was not one of the chain's own.
    EXPECT_FALSE (recovery->handleResult (UsbFirmwareRecovery::upgradeDialogResult, 0));
}

TEST_F (UsbRecovery, TheTrailerNamesTheModelsOrTheChainStopsAfterTheFileChoice)
{
    // One image text and how far the chain gets with it. With a null choices field, logged must
    // hold the start of the message that explains the stop.
    struct Case
    {
        const char* name;
        std::string text;
        int code;                   // -1: no code read
        const char* choices;        // null: no prompt
        const char* logged;
        bool read;                  // false: refused before its path is kept
    };

    // The first two rows pin the byte order: 0x01 and 0x20 must read as 0x0120, not 0x2001. 0x3031
    // has a definition without names and 0x7766 has none, yet both end with the same message. The
    // fifth text differs from a good image in one digit of its trailer, 2 for 1. The last two,
    // with 0 and 2101263 characters, are turned down for their size, before the path is stored.
    const Case cases[] = {
        { "first byte high, second low", imageWithCode (0x20, 0x21), 0x2021, "Alpha|Beta|Gamma|Delta", nullptr, true },
        { "bytes the other way round",  imageWithCode (0x01, 0x20), 0x0120, "Omega", nullptr, true },
        { "code without models",        imageWithCode (0x30, 0x31), 0x3031, nullptr,
          "Console->XusbFirmwareRecovery No device model for code : 0x3031", true },
        { "code without definition",    imageWithCode (0x77, 0x66), 0x7766, nullptr,
          "Console->XusbFirmwareRecovery No device model for code : 0x7766", true },
        { "trailer longer than the text", "0060" "00020004202100", -1, nullptr,
          "Console->XusbFirmwareRecovery Invalid firmware image trailer: ", true },
        { "shorter than a trailer",     "202100", -1, nullptr, "Console->XusbFirmwareRecovery Invalid firmware image trailer: ", true },
        { "empty",                      "", -1, nullptr, "Console->XusbFirmwareRecovery Invalid firmware file size: ", false },
        { "longer than any image",      std::string (0x20100F, '0'), -1, nullptr,
          "Console->XusbFirmwareRecovery Invalid firmware file size: ", false },
    };

    for (const auto& c : cases)
    {
        XLogCapture log (4);
        // A new recovery for each row, so that no path or code is left from the row before. The
        // receiver must follow at once, as the assignment destroys the object it pointed to.
        recovery = std::make_unique<UsbFirmwareRecovery> (receiver, tree.get());
        receiver.recovery = recovery.get();
        answer ({ true, true }, { addImage ("case.img", c.text) });

        recovery->startRecovery();
        // Pumps for a fixed time instead of waiting for a prompt, because most rows must not show
        // one.
        pumpFor (20);

        if (c.code >= 0)
        {
            EXPECT_EQ (recovery->getDeviceCode(), c.code) << c.name;
        }

        EXPECT_EQ (recovery->getFirmwarePath().isNotEmpty(), c.read) << c.name;

        if (c.choices != nullptr)
        {
            EXPECT_EQ (promptChoices().joinIntoString ("|"), c.choices) << c.name;
            ASSERT_NE (prompt(), nullptr) << c.name;
            // Closed without a result, so the chain does not go on and the next row starts with no
            // prompt open.
            XcloseDialogWindowWithoutResult (*prompt());
        }
        else
        {
            EXPECT_EQ (prompt(), nullptr) << c.name;
            EXPECT_TRUE (hasMessageStartingWith (log, c.logged)) << c.name;
        }

        // Exactly the two questions: a bad image is reported in the log and not in a further box.
        EXPECT_TRUE (boxes.shown.size() == 2 && boxes.shown.back().message == message (215))
            << c.name << ": no box after the file choice";
        // answer() replaces the scripted answers but leaves the list of shown boxes alone, so it
        // would grow from row to row.
        boxes.shown.clear();
    }
}

TEST_F (UsbRecovery, ACancelledWarningOrFileChoiceEndsTheRun)
{
    const auto image = addImage ("normal.img", imageWithCode (0x20, 0x21));

    // A file is on offer although the run should not get that far, so the empty fileChoices proves
    // that the question was never put.
    answer ({ false }, { image });
    recovery->startRecovery();
    EXPECT_EQ (boxes.shown.size(), 1u) << "Cancel at the erase warning stops";
    EXPECT_TRUE (boxes.fileChoices.empty());

    answer ({ true, false }, { image });
    recovery->startDiagnostic();
    // The list still holds the box of the first run: 1 + 2 = 3, and index 2 is the second question
    // of the diagnostic run.
    ASSERT_EQ (boxes.shown.size(), 3u);
    EXPECT_EQ (boxes.shown[2].message, message (221));
    EXPECT_TRUE (boxes.fileChoices.empty());

    // Yes to both boxes but no file: the chooser is opened and comes back with nothing.
    answer ({ true, true }, {});
    recovery->startRecovery();
    EXPECT_EQ (boxes.fileChoices.size(), 1u);
    EXPECT_TRUE (recovery->getFirmwarePath().isEmpty()) << "nothing chosen, nothing stored";

    // Gives a prompt that was wrongly requested the time to appear before its absence is checked.
    pumpFor (20);
    EXPECT_EQ (prompt(), nullptr);
}

TEST_F (UsbRecovery, DiagnosticTakesTheSecondFileAndACancelledSecondChoiceKeepsThePreviousRun)
{
    const auto normal = addImage ("normal.img", imageWithCode (0x20, 0x21));
    const auto diagnostic = addImage ("diagnostic.img", imageWithCode (0x40, 0x40));

    // This run leaves a mode, a path and a code behind for the cancelled diagnostic run to
    // preserve.
    runToModelPrompt (normal);
    XcloseDialogWindowWithoutResult (*prompt());
    boxes.shown.clear();

    // Three boxes are accepted but one file is given, so the choice of the diagnostic image is
    // cancelled. The mode checked below shows that the first file alone changes nothing.
    answer ({ true, true, true }, { normal });
    recovery->startDiagnostic();
    ASSERT_EQ (boxes.shown.size(), 3u);
    EXPECT_EQ (boxes.shown[1].message, message (221));
    EXPECT_EQ (boxes.shown[2].message, message (355));
    EXPECT_EQ (recovery->getMode(), UsbFirmwareRecovery::recoveryMode);
    EXPECT_EQ (recovery->getFirmwarePath(), normal.getFullPathName()) << "the second choice was cancelled";
    pumpFor (20);
    EXPECT_EQ (prompt(), nullptr);

    answer ({ true, true, true }, { normal, diagnostic });
    recovery->startDiagnostic();
    ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
    EXPECT_EQ (recovery->getMode(), UsbFirmwareRecovery::diagnosticMode);
    EXPECT_EQ (recovery->getFirmwarePath(), diagnostic.getFullPathName());
    // The diagnostic image carries 0x40 and 0x40, so a code of 0x4040 here would mean that the
    // wrong file was read.
    EXPECT_EQ (recovery->getDeviceCode(), 0x2021) << "the models come from the normal image";
    EXPECT_EQ (promptChoices(), juce::StringArray ({ "Alpha", "Beta", "Gamma", "Delta" }));

    pick (0);
    ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
    pick (0);

    auto* upgrade = XConsoleDeviceUSBUpgradeDialog::XgetExistingInstance();
    ASSERT_NE (upgrade, nullptr);
    ASSERT_NE (recovery->getTemporaryDevice(), nullptr);
    EXPECT_EQ (upgrade->XgetDevice(), recovery->getTemporaryDevice());
    // Tells the two modes apart on screen: a recovery run shows the looked-up row 678 in this
    // label.
    EXPECT_EQ (dynamic_cast<juce::Label*> (upgrade->getChildComponent (0))->getText(), "Halvoran Diagnostic firmware ");
}

TEST_F (UsbRecovery, ThePromptsResultsEndTheChainWhenNothingUsableWasChosen)
{
    const auto image = addImage ("normal.img", imageWithCode (0x20, 0x21));

    // Cancel at the model prompt.
    runToModelPrompt (image);
    // -1 leaves the list untouched.
    pick (-1, "Cancel");
    EXPECT_EQ (receiver.results.back(), std::make_pair (11, 1));
    pumpFor (20);
    EXPECT_EQ (prompt(), nullptr);

    // "Delta" has no definition under any of its three names.
    {
        XLogCapture log (4);
        runToModelPrompt (image);
        pick (3);
        // The port prompt comes up even for "Delta": the missing definition is noticed when the
        // port has been picked, not at the choice of the model.
        ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
        pick (0);
        EXPECT_TRUE (log.hasMessage ("Console->XmodalDialogResultCallback Cannot obtain device definition for model : Delta"));
        EXPECT_EQ (recovery->getTemporaryDevice(), nullptr);
    }

    // "Gamma-N" is for another boot identifier: the device refuses the image with its own text.
    runToModelPrompt (image);
    // "Gamma-N" has BOOT_ID 0x3031 while the image says 0x2021, so the definition is found but the
    // load is refused.
    pick (2);
    ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
    pick (0);
    ASSERT_FALSE (boxes.shown.empty());
    // The questions of the runs above are in the same list, so it is the warning icon that shows
    // the last box to be the refusal.
    EXPECT_EQ (boxes.shown.back().icon, Icon::warning);
    EXPECT_TRUE (boxes.shown.back().message.isNotEmpty());
    EXPECT_EQ (XConsoleDeviceUSBUpgradeDialog::XgetExistingInstance(), nullptr) << "no upgrade dialog after a refusal";
}

TEST_F (UsbRecovery, APortThatIsGoneOrNoPortAtAllLoadsNothing)
{
    const auto image = addImage ("normal.img", imageWithCode (0x20, 0x21));

    // The first port disappears while the prompt is up: the second is not flashed in its place.
    {
        XLogCapture log (4);
        runToModelPrompt (image);
        pick (0);
        ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
        // Kept now, because the prompt is closed by the time the log message is compared.
        const auto gone = promptChoices()[0];
        std::filesystem::remove (tree.sys() / "class" / "tty" / "ttyACM0");
        // One port is left and would now be entry 0, so picking by position would reach the wrong
        // device.
        ASSERT_EQ (XSerialPortList (tree.get()).size(), 1);
        pick (0);
        EXPECT_EQ (recovery->getTemporaryDevice(), nullptr);
        EXPECT_TRUE (log.hasMessage ("Console->XmodalDialogResultCallback Serial port no longer present: " + gone));
    }

    // No port at all: the list is empty and Ok answers -1.
    std::filesystem::remove (tree.sys() / "class" / "tty" / "ttyUSB0");
    runToModelPrompt (image);
    pick (0);
    ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
    EXPECT_TRUE (promptChoices().isEmpty());
    // Presses Ok with nothing selected. The result is the same (12, 0) as for a real choice, so
    // the recovery has to look at the selection of -1 to know that there is no port.
    pick (-1);
    EXPECT_EQ (receiver.results.back(), std::make_pair (12, 0));
    EXPECT_EQ (XAsyncUserSelectionDialog::XgetExistingInstance()->XgetSelection(), -1);
    EXPECT_EQ (recovery->getTemporaryDevice(), nullptr);
    EXPECT_EQ (boxes.shown.size(), 4u) << "two runs of two questions, no warning: nothing was tried";
}

TEST_F (UsbRecovery, AMissingImageIsLoggedAtThePortStep)
{
    const auto image = addImage ("normal.img", imageWithCode (0x20, 0x21));
    XLogCapture log (4);

    runToModelPrompt (image);
    pick (0);
    ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
    // The code was read before the model prompt, so the chain gets this far without the file and
    // misses it when the load is due.
    ASSERT_TRUE (image.deleteFile());
    pick (0);

    EXPECT_TRUE (log.hasMessage ("Console->XmodalDialogResultCallback Cannot locate firmware file: " + image.getFullPathName()));
    EXPECT_EQ (recovery->getTemporaryDevice(), nullptr);
}

TEST_F (UsbRecovery, ANewRunWaitsForTheTransferAndFreesTheDialogOfTheOldDevice)
{
    // The first port leads to a terminal nobody answers on: the transfer waits for the device.
    XSerialTest::PtyPair pty;
    // Entry 0 of the port list now opens the terminal pair, which the test confirms by name before
    // it picks that entry.
    tree.addNode ("ttyACM0", pty.slavePath);
    const auto image = addImage ("normal.img", imageWithCode (0x20, 0x21));

    runToModelPrompt (image);
    pick (0);
    ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
    ASSERT_EQ (promptChoices()[0], "Board CDC (ttyACM0)");
    pick (0);

    auto* first = recovery->getTemporaryDevice();
    ASSERT_NE (first, nullptr);
    // The load runs on after pick() has returned, so the test waits until it is really under way
    // before trying a second run.
    ASSERT_TRUE (pumpUntil ([this] { return recovery->getTemporaryProxy()->isUsbLoadInProgress(); }));

    {
        XLogCapture log (2);
        // Cleared so that the check below sees the boxes of the refused start alone.
        boxes.shown.clear();
        recovery->startRecovery();
        EXPECT_TRUE (boxes.shown.empty()) << "refused before any question";
        EXPECT_TRUE (log.hasMessage ("Console->XusbFirmwareRecovery: USB firmware load still running. Abort!"));
        EXPECT_EQ (recovery->getTemporaryDevice(), first);
    }

    // Once the transfer has ended, a new run replaces the device; the dialog lets the old one go first.
    recovery->getTemporaryProxy()->requestUsbAbort();
    // The abort is a request, so the test waits until no command is running; a new start before
    // that could be refused again.
    ASSERT_TRUE (pumpUntil ([this] { return recovery->getTemporaryProxy()->getNumRunningCommands() == 0; }, 5000));
    auto* upgrade = XConsoleDeviceUSBUpgradeDialog::XgetExistingInstance();
    ASSERT_NE (upgrade, nullptr);
    EXPECT_EQ (upgrade->XgetDevice(), first);

    runToModelPrompt (image);
    pick (3);  // "Delta": no definition, so no new device after the old one went
    ASSERT_TRUE (pumpUntil ([] { return prompt() != nullptr; }));
    pick (1);
    // "Delta" yields no replacement, so null here means that the old device is gone. The dialog is
    // still the same instance and must have let go of its pointer to that device.
    EXPECT_EQ (recovery->getTemporaryDevice(), nullptr);
    EXPECT_EQ (upgrade->XgetDevice(), nullptr);
}
