/*
 * Checks how the dialog shows a control's native commands in a write section and a read section.
 * makeControl() builds a control with a module type, the value 12 and, when one is given, a proxy;
 * XsetControl() hands it to the dialog, whose screen then lays out its sections and fills both
 * editors from the proxy. Tests that bind a proxy release it again before the control is
 * destroyed.
 */
#include "GenericFieldDialogTestObjects.h"
#include "XCommandStringProxy.h"
#include "gui/dialogs/XConsoleNativeControlStringDialog.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlBaseComponent.h"

#include <gtest/gtest.h>

namespace
{
    using namespace GenericFieldDialogs;

    class BareControl : public XControlBaseComponent {};

    class NativeControlStringDialog : public ::testing::Test,
                                      protected Fixture
    {
    protected:
        /** A control bound to an own-device parameter of the module type; with
            a proxy when one is given. */
        std::unique_ptr<BareControl> makeControl (int moduleType, XDSPProxy* proxy)
        {
            auto control = std::make_unique<BareControl>();
            control->XobjectInitialize();

            // Held as the base type because XupdateDSPParameterCache() takes the pointer by
            // reference, which a unique_ptr to the derived class would not fit; hence the casts
            // below.
            std::unique_ptr<XDSPParameterID> id = std::make_unique<XDSPTavrinParameterID>();
            static_cast<XDSPTavrinParameterID&> (*id).XsetModType ((juce::uint8) moduleType);
            static_cast<XDSPTavrinParameterID&> (*id).XsetModuleName ("GAIN___0");
            control->XupdateDSPParameterCache (id);
            control->XsetDeviceValue (juce::var (12));

            if (proxy != nullptr)
            {
                // The manager ends with this block; the control keeps the proxy until
                // XreleaseAllDSPProxy().
                XSingleProxyManager manager (*proxy);
                EXPECT_TRUE (control->xremapAllDSPProxy());
            }

            return control;
        }

        XConsoleNativeControlStringScreen& screen()     { return dialog.XgetScreen(); }

        XCommandStringProxy proxyA { "A write ", "A read" }, proxyB { "B write ", "B read" };
        XConsoleNativeControlStringDialog dialog;
    };
}

TEST_F (NativeControlStringDialog, SectionsFollowWhetherTheControlCanWrite)
{
    struct Case
    {
        const char* name;
        int moduleType;
        bool withControl;
        bool write;
        int readTop;
        int height;
    };

    // Sections are 90 high and stack below the first 90: write at 90 and read at 180 give a height
    // of 270. Without write, read moves up to 90 and the height is 180. The third case shows that
    // the same dialog brings the write section back.
    const Case cases[] {
        { "writable", 3, true, true, 180, 270 },
        { "read-only", 1, true, false, 90, 180 },
        { "writable after read-only", 3, true, true, 180, 270 },
        { "no control", 3, false, false, 0, 90 },
    };

    for (const auto& c : cases)
    {
        auto control = makeControl (c.moduleType, &proxyA);
        dialog.XsetControl (c.withControl ? control.get() : nullptr);

        EXPECT_EQ (screen().XisShowingWrite(), c.write) << c.name;
        // An unused write editor is taken off the screen, so its parent is checked; the read
        // editor is checked by its visibility.
        EXPECT_EQ (screen().getWriteEditor().getParentComponent() == &screen(), c.write) << c.name;
        EXPECT_EQ (screen().getReadEditor().isVisible(), c.withControl) << c.name;
        EXPECT_EQ (screen().getHeight(), c.height) << c.name;

        if (c.write)
        {
            EXPECT_EQ (screen().XgetWriteTop(), 90) << c.name;
        }

        if (c.withControl)
        {
            EXPECT_EQ (screen().XgetReadTop(), c.readTop) << c.name;
        }

        control->XreleaseAllDSPProxy();
    }
}

TEST_F (NativeControlStringDialog, TheEditorsShowTheFirstProxysCommandsAndCannotBeEdited)
{
    auto control = makeControl (3, &proxyA);
    dialog.XsetControl (control.get());

    // The write text is the proxy's prefix followed by the control's value, 12.
    EXPECT_EQ (screen().getWriteEditor().getText(), "A write 12");
    EXPECT_EQ (screen().getReadEditor().getText(), "A read");

    for (auto* editor : { &screen().getWriteEditor(), &screen().getReadEditor() })
    {
        EXPECT_FALSE (editor->isEnabled());
        EXPECT_TRUE (editor->isMultiLine());
    }

    control->XreleaseAllDSPProxy();
}

TEST_F (NativeControlStringDialog, AControlWithoutAProxyShowsNoCommands)
{
    // Proxy B's commands are shown first, so the empty editors below prove that old text is
    // cleared.
    auto withProxy = makeControl (3, &proxyB);
    dialog.XsetControl (withProxy.get());
    withProxy->XreleaseAllDSPProxy();

    auto without = makeControl (3, nullptr);
    dialog.XsetControl (without.get());

    EXPECT_EQ (screen().getWriteEditor().getText(), "");
    EXPECT_EQ (screen().getReadEditor().getText(), "");
}

TEST_F (NativeControlStringDialog, OkEndsWithOneAndAWiderDialogWidensTheEditors)
{
    auto control = makeControl (3, nullptr);
    dialog.XsetControl (control.get());
    dialog.XaddResultListener (&results);
    dialog.XsetResultId (6);

    dialog.setSize (700, 340);
    // 700 less 24 gives 676; the editors take 531 of it, leaving 75 on the left and 70 on the
    // right.
    EXPECT_EQ (screen().getWidth(), 676);
    EXPECT_EQ (screen().getWriteEditor().getBounds(), juce::Rectangle<int> (75, 110, 531, 40));
    EXPECT_EQ (screen().getReadEditor().getWidth(), 531);
    EXPECT_EQ (findChild<juce::TextButton> (dialog)->getBounds(), juce::Rectangle<int> (313, 301, 70, 30));

    click (dialog, "GUI row 79");
    EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { 6, 1 } }));
}
