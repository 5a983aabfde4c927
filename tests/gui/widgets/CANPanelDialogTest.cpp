/*
 * Drives the CAN panel dialog through its own widgets and checks the answers it then gives. The
 * fixture fills a real controller container through addPanel, and XsetCANPanel loads the dialog
 * with one of those panels, or with null for a new one. The tests type, choose and click, then
 * read the outcome from the dialog's getters, the recorded message boxes and the recorded results.
 * Bus IDs start at 0 while the bus combo's item ids are one higher, so bus 3 is item id 4.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "XComponentTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "containers/XCANControllerContainer.h"
#include "containers/XContainerClasses.h"
#include "containers/XControlPanelCANContainer.h"
#include "gui/widgets/XAsyncCANPanelConfigDialog.h"

#include <gtest/gtest.h>

namespace
{
    class CANPanelDialog : public ::testing::Test
    {
    protected:
        // Both choices are ComboBoxes, so the bus combo is told apart as the direct child that
        // findChild did not return.
        CANPanelDialog()
        {
            controller->XsetupUniqueTables (true, false);
            dialog.XaddResultListener (&results);
            typeBox = findChild<juce::ComboBox> (dialog);
            for (auto* child : dialog.getChildren())
                if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && box != typeBox)
                    busBox = box;
        }

        XControlPanelCANContainer* addPanel (int busID, const juce::String& name)
        {
            auto panel = createObjectAs<XControlPanelCANContainer> (XCANControllerContainer::canPanelTypeID, controller.get());
            panel->XsetName (name);
            panel->XsetBusID ((juce::uint8) busID);
            panel->XsetResourceName ("CAN_S4_xml");
            // Taken before the move hands the panel to the controller; it stays usable as long as
            // the controller keeps the panel.
            auto* added = panel.get();
            controller->XaddChild (std::move (panel));
            return added;
        }

        juce::TextEditor& nameEditor() { return *findChild<juce::TextEditor> (dialog); }

        void typeName (const juce::String& text)
        {
            // Setting the text alone is not the whole entry: the return key follows as a user
            // would press it, and the pump lets messages run before a test reads the result.
            nameEditor().setText (text);
            nameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            pumpFor (10);
        }

        /** The factory makes the controller and its panels. */
        static bool registerContainers() { XregisterContainerClasses(); return true; }

        juce::ScopedJuceInitialiser_GUI gui;
        // Members are initialised in declaration order, so holding this flag above the controller
        // makes the registration run before the factory is asked for one.
        const bool containersRegistered = registerContainers();
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        std::unique_ptr<XCANControllerContainer> controller
            = createObjectAs<XCANControllerContainer> (130025);
        // Declared before the dialog, so the listener is still alive while the dialog is
        // destroyed.
        RecordingDialogResults results;
        XAsyncCANPanelConfigDialog dialog;
        juce::ComboBox* typeBox = nullptr;
        juce::ComboBox* busBox = nullptr;
    };
}

TEST_F (CANPanelDialog, AnEditedPanelShowsItsNameWithoutTheSuffixAndKeepsItsType)
{
    ASSERT_NE (controller, nullptr);
    auto* hall = addPanel (3, "Hall");
    // The container adds the bus to the name; the dialog has to strip this suffix again, or it
    // would become part of the edited name.
    ASSERT_EQ (hall->XgetName(), "Hall (ID:3)");

    dialog.XsetCANPanel (controller.get(), hall, "CAN Panel");

    EXPECT_EQ (nameEditor().getText(), "Hall");
    EXPECT_EQ (dialog.XgetName(), "Hall");
    EXPECT_FALSE (typeBox->isEnabled());
    EXPECT_EQ (typeBox->getText(), "4 Buttons");
    EXPECT_EQ (dialog.XgetPanelResource(), "CAN_S4_xml");
    // Bus 3 has item id 3 + 1 = 4.
    EXPECT_EQ (busBox->getSelectedId(), 4);
    EXPECT_EQ (dialog.XgetBusID(), 3);
}

TEST_F (CANPanelDialog, ANewPanelGetsTheDefaultsAndTheLowestFreeBusOrNoneWhenAllAreTaken)
{
    ASSERT_NE (controller, nullptr);
    addPanel (0, "A");
    addPanel (2, "B");

    dialog.XsetCANPanel (controller.get(), nullptr, "CAN Panel");
    EXPECT_EQ (nameEditor().getText(), "CAN Panel");
    EXPECT_TRUE (typeBox->isEnabled());
    EXPECT_EQ (typeBox->getSelectedId(), 1);
    EXPECT_EQ (dialog.XgetPanelResource(), "CAN_S4K1_xml");
    // Buses 0 and 2 are taken, so the lowest free one is 1, which is item id 2.
    EXPECT_EQ (dialog.XgetBusID(), 1);
    EXPECT_EQ (busBox->getSelectedId(), 2);

    // Together with 0 and 2 these fill all of 0 to 15.
    for (int bus : { 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 })
        addPanel (bus, "P" + juce::String (bus));

    dialog.XsetCANPanel (controller.get(), nullptr, "CAN Panel");
    EXPECT_EQ (busBox->getSelectedItemIndex(), -1);
    EXPECT_EQ (busBox->getText(), "");
}

TEST_F (CANPanelDialog, ABusInUseIsRefusedWithTheNoticeAndTheStoredChoiceComesBack)
{
    ASSERT_NE (controller, nullptr);
    auto* hall = addPanel (3, "Hall");
    addPanel (5, "Lobby");
    dialog.XsetCANPanel (controller.get(), hall, "CAN Panel");

    struct Case { int chosenBus; int busAfter; bool refused; };
    // The rows build on each other. Bus 5 is Lobby's, so 3 stays; 7 is free and taken; 3 is then
    // refused although it came from the panel being edited; 5 is refused again and 7 stays.
    const Case cases[] = { { 5, 3, true }, { 7, 7, false }, { 3, 7, true }, { 5, 7, true } };

    for (const auto& c : cases)
    {
        const auto noticesBefore = boxes.shown.size();
        // The synchronous notice makes the dialog react before the checks below.
        busBox->setSelectedId (c.chosenBus + 1, juce::sendNotificationSync);

        EXPECT_EQ (dialog.XgetBusID(), c.busAfter) << c.chosenBus;
        EXPECT_EQ (busBox->getSelectedId(), c.busAfter + 1) << c.chosenBus;
        EXPECT_EQ (boxes.shown.size() - noticesBefore, c.refused ? 1u : 0u) << c.chosenBus;
    }

    EXPECT_EQ (boxes.shown.back().message, "message row 428");
}

TEST_F (CANPanelDialog, AUsedNameOffersAFreeOneThatYesTakesAndNoRefuses)
{
    ASSERT_NE (controller, nullptr);
    auto* lobby = addPanel (1, "Lobby");
    const auto used = lobby->XgetName();
    // Asked from the controller, so the test does not depend on how a free name is formed.
    const auto proposal = controller->xmakeUniqueName (used);
    ASSERT_NE (proposal, used);
    dialog.XsetCANPanel (controller.get(), nullptr, "CAN Panel");

    // Queued before the typing, because the question comes up while the name is entered.
    boxes.answers = { true };
    typeName (used);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown.back().message, "message row 121" + proposal);
    EXPECT_EQ (dialog.XgetName(), proposal);

    boxes.answers = { false };
    typeName (used);
    // After a no, the name accepted earlier is back, both stored and shown.
    EXPECT_EQ (dialog.XgetName(), proposal);
    EXPECT_EQ (nameEditor().getText(), proposal);

    typeName ("Stage");
    EXPECT_EQ (dialog.XgetName(), "Stage");
    // A free name asks nothing, so the count stays at the two questions before.
    EXPECT_EQ (boxes.shown.size(), 2u);
}

TEST_F (CANPanelDialog, OkKeepsTheAnswersAndCancelAndTheCloseButtonChangeNothing)
{
    ASSERT_NE (controller, nullptr);
    dialog.XsetCANPanel (controller.get(), nullptr, "CAN Panel");
    typeBox->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (dialog.XgetPanelResource(), "CAN_K1_xml");

    // triggerClick delivers its click later through the message loop, so both results are awaited
    // together; Cancel reports 1 and Ok reports 0, in click order.
    findChild<juce::TextButton> (dialog, "Cancel")->triggerClick();
    findChild<juce::TextButton> (dialog, "Ok")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return results.results.size() == 2; }));
    EXPECT_EQ (results.results[0].second, 1);
    EXPECT_EQ (results.results[1].second, 0);
    // Dismissing counts as Cancel, which is also 1.
    EXPECT_EQ (dialog.getDismissResult(), 1);
    EXPECT_EQ (dialog.XgetName(), "CAN Panel");
    EXPECT_EQ (dialog.XgetPanelResource(), "CAN_K1_xml");

    dialog.setSize (500, 280);
    EXPECT_EQ (nameEditor().getBounds(), juce::Rectangle<int> (225, 70, 200, 20));
    EXPECT_EQ (busBox->getBounds(), juce::Rectangle<int> (225, 120, 200, 20));
    // The button starts 110 left of the middle and 40 above the bottom: 500 / 2 - 110 = 140 and
    // 280 - 40 = 240.
    EXPECT_EQ (findChild<juce::TextButton> (dialog, "Ok")->getBounds(), juce::Rectangle<int> (140, 240, 70, 30));
}
