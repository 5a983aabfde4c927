/*
 * Registers two pictures of the parameter dialog and one of the command test dialog, all showing
 * the same example parameter. The dialogs are process-wide instances, so a holder component
 * borrows one as a child and has it deleted in its own destructor. A factory obtains the dialog,
 * gives it its parameter and sets the holder's size last, which passes the bounds on to the
 * dialog. Since the instance is shared, a picture has to be gone before the next one that uses the
 * same dialog is made.
 */
#include "ScreenshotRegistry.h"
#include "gui/editors/XConsole3rdPartyDialog.h"
#include "gui/editors/XConsole3rdPartyTestDialog.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "services/X3rdPartyService.h"

namespace
{
    class PlainControl final : public XControlBaseComponent
    {
    };

    /** A framed read-and-write parameter with a value window in each command. */
    void fillExample (XDSP3rdPartyParameterID& parameter)
    {
        // The setters report a change through this reference; the result is not needed here.
        bool changed = false;
        parameter.setDescriptionName ("Zone 2 level");
        parameter.setIP ("127.0.0.1", changed);
        parameter.setPort (4001, changed);
        parameter.setUnit (" dB", changed);
        parameter.XsetReadEnable (true, changed);
        parameter.XsetStartType (XDSP3rdPartyParameterID::startCustom, changed);
        parameter.XsetStartByte (0x02, changed);
        parameter.XsetEndType (XDSP3rdPartyParameterID::endCR, changed);
        parameter.XsetValueFormat (XDSP3rdPartyParameterID::valueDecimalText, changed);
        parameter.XsetWriteCommand ("SET LEVEL 2 -20", changed);
        parameter.XsetReadCommand ("GET LEVEL 2", changed);
        parameter.XsetReadResultCommand ("LEVEL 2 -20", changed);
        parameter.XsetWriteValueLength (3, changed);
        // Positions count from one and include the start byte: after it, the minus sign of "SET
        // LEVEL 2 -20" is byte 14, and length 3 covers "-20". Changing the command text means
        // counting again.
        parameter.XsetWriteValueStart (14, changed);
        parameter.XsetReadResultValueLength (3, changed);
        // Counted the same way, "-20" in "LEVEL 2 -20" fills bytes 10 to 12.
        parameter.XsetReadResultValueStart (10, changed);
        parameter.XsetControlMin (-80, changed);
        parameter.XsetControlMax (10, changed);
    }

    /** Shows one of the process-wide dialogs and gives it back when it goes. */
    class DialogHolder final : public juce::Component
    {
    public:
        // Only borrows the dialog; the function passed in is what deletes it. The control gets its
        // third-party parameter here, so the view a factory passes to the dialog is already
        // filled.
        DialogHolder (juce::Component& dialogToShow, std::function<void()> deleteDialog)
            : dialog (dialogToShow), release (std::move (deleteDialog))
        {
            control.XobjectInitialize();
            control.XaddThirdPartyParameterID();
            fillExample (*control.getThirdPartyView());
            addAndMakeVisible (dialog);
        }

        ~DialogHolder() override
        {
            // The dialog leaves its parent before it is deleted. The control is a member and is
            // destroyed after this body, so it outlives the dialog that points to it.
            removeChildComponent (&dialog);
            release();
        }

        void resized() override { dialog.setBounds (getLocalBounds()); }

        // Public because the factories hand its address to the dialog.
        PlainControl control;

    private:
        juce::Component& dialog;
        std::function<void()> release;
    };

    const ScreenshotRegistration parameterDialog ("editors_third_party_parameter", []
    {
        auto* dialog = XConsole3rdPartyDialog::XgetInstance();
        auto holder = std::make_unique<DialogHolder> (*dialog, [] { XConsole3rdPartyDialog::XdeleteInstance(); });
        // Set before the size, so the dialog is laid out with its parameter in place.
        dialog->XsetControlParameter (&holder->control, holder->control.getThirdPartyView(), true, true);
        holder->setSize (845, 1010);
        return holder;
    });

    const ScreenshotRegistration parameterDialogMeter ("editors_third_party_parameter_meter", []
    {
        auto* dialog = XConsole3rdPartyDialog::XgetInstance();
        auto holder = std::make_unique<DialogHolder> (*dialog, [] { XConsole3rdPartyDialog::XdeleteInstance(); });
        // Differs from the picture above in the last argument, and is 400 pixels lower.
        dialog->XsetControlParameter (&holder->control, holder->control.getThirdPartyView(), true, false);
        holder->setSize (845, 610);
        return holder;
    });

    /** The test dialog after a read test: the sending fails at once without a
        started service, and the picture shows the bytes a device exchanged. */
    class TestDialogHolder final : public juce::Component
    {
    public:
        TestDialogHolder()
        {
            fillExample (parameter);
            auto* dialog = XConsole3rdPartyTestDialog::XgetInstance();
            dialog->XstartTest (&parameter, XConsole3rdPartyTestScreen::readTest);

            // Blocks until the test reports its end, so the bytes set below are written after the
            // run and not during it.
            while (dialog->getScreen().isTestRunning())
                juce::Thread::sleep (5);

            // The reply starts as a copy of the expected result, so that its framing matches;
            // indices 9 to 11 are bytes 10 to 12 counted from one, and "-20" there becomes "-12".
            juce::MemoryBlock sent, reply;
            parameter.XgetReadRequest (sent);
            reply = parameter.getReadResultBytes();
            // The device answers -12 in the value window (bytes 10 to 12).
            static_cast<char*> (reply.getData())[9] = '-';
            static_cast<char*> (reply.getData())[10] = '1';
            static_cast<char*> (reply.getData())[11] = '2';
            parameter.setTestSentBytes (sent);
            parameter.setTestReceivedBytes (reply);
            addAndMakeVisible (dialog);
        }

        ~TestDialogHolder() override
        {
            // The child is detached, then the dialog deleted, then the service. The parameter is a
            // member and outlasts them all, which matters because the dialog was given its
            // address.
            removeAllChildren();
            XConsole3rdPartyTestDialog::XdeleteInstance();
            X3rdPartyService::deleteInstance();
        }

        void resized() override
        {
            // Asks for an instance that may be absent, so that a resize does not depend on there
            // being a dialog.
            if (auto* dialog = XConsole3rdPartyTestDialog::XgetExistingInstance())
                dialog->setBounds (getLocalBounds());
        }

    private:
        XDSP3rdPartyParameterID parameter;
    };

    const ScreenshotRegistration testDialog ("editors_third_party_command_test", []
    {
        auto holder = std::make_unique<TestDialogHolder>();
        holder->setSize (700, 430);
        return holder;
    });
}
