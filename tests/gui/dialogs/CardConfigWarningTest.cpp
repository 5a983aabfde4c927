/*
 * Compares the cards found in a physical rack with those of the design and checks how the warning
 * dialog shows the differences. DiscoveredRack plays the device on the network, and the fixture's
 * constructor prepares the design with known cards. Both go to the dialog together, after which
 * matching is checked by slot, by field text and, for the colours, by pixels of a rendered picture
 * of the screen. The rack takes its definition from the fixture's libraries, so it can be built
 * just while the fixture exists.
 */
#include "../widgets/DialogTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "CardDialogTestObjects.h"
#include "gui/dialogs/XDeviceCardConfigWarningDialog.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

#include <gtest/gtest.h>

namespace
{
    using namespace CardDialogDefinitions;

    // The field colours the tests expect: pink for a mismatch and grey for a match.
    const juce::Colour pink { 0xffffc0cb };
    const juce::Colour grey { 0xffaaaaaa };

    /** A discovered eight-slot rack DSP device with the cards given, slot by slot, and a Dante card. */
    struct DiscoveredRack
    {
        // The list is read from slot 0 upwards, and 0 stands for an empty slot. Slots beyond the
        // list are left as the identity created them.
        DiscoveredRack (std::initializer_list<int> cards, int danteCard)
        {
            auto identity = std::make_unique<XDravikDeviceID>();
            int slot = 0;

            for (auto card : cards)
                identity->XsetCardValue (slot++, card);

            identity->XsetDanteCard (danteCard);
            // The proxy takes over the identity, so the cards have to be entered before this line.
            // The definition follows before the physical device is built on the proxy.
            proxy = std::make_unique<XDravikDSPDeviceProxy> (std::move (identity));
            proxy->XsetDeviceDefinitionCache (CardDialogFixture::definitionOf (eightSlotDSP));
            device = std::make_unique<XDravikDSPPhysicalDevice> (proxy.get());
        }

        // The device was given a plain pointer to the proxy, so it has to go first.
        ~DiscoveredRack() { device.reset(); }

        std::unique_ptr<XDravikDSPDeviceProxy> proxy;
        std::unique_ptr<XDravikDSPPhysicalDevice> device;
    };

    class CardConfigWarning : public ::testing::Test,
                              protected CardDialogFixture
    {
    protected:
        // The design has AIN8 in slot 0, AIN4 in slot 1, AOUT8 in slot 3 and the 48 kHz Dante
        // card; the other slots stay empty. The boards are chosen by description, although the
        // fields later show their names.
        CardConfigWarning()
        {
            design = makeDevice (eightSlotDSP, 0);

            if (design != nullptr)
            {
                design->XsetSlotCard (0, "Audio In 8");
                design->XsetSlotCard (1, "Audio In 4");
                design->XsetSlotCard (3, "Audio Out 8");
                design->XsetDanteOptionCard ("Dante 48 kHz");
            }
        }

        XDeviceCardConfigWarningScreen& screen()    { return dialog.XgetScreen(); }

        /** Whether a red pixel lies in the box of the screen's picture. */
        bool hasRed (juce::Rectangle<int> box)
        {
            // The picture covers the whole screen, so the box is given in the screen's own
            // coordinates. Pink fields do not count as red, since their green and blue parts are
            // about 200.
            const auto image = screen().createComponentSnapshot (screen().getLocalBounds());

            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 100 && c.getBlue() < 100)
                        return true;

            return false;
        }

        // Reads a pixel 4 from the right edge and half way down the 20 pixel high field, where the
        // short card names do not reach and the background shows.
        juce::Colour fieldColour (juce::TextEditor& field)
        {
            const auto image = screen().createComponentSnapshot (screen().getLocalBounds());
            return image.getPixelAt (field.getRight() - 4, field.getY() + 10);
        }

        XCardConnectivityComponent* design = nullptr;
        XDeviceCardConfigWarningDialog dialog;
    };
}

TEST_F (CardConfigWarning, SlotsMatchByCardOrByTheFittedBoardsStandIns)
{
    DiscoveredRack rack ({ audioIn8Plus, audioIn8, 0, audioOut8, audioIn4 }, dante48);
    dialog.XsetDevices (design, rack.device.get());

    struct Case { int slot; bool matches; const char* physical; const char* designed; };
    const Case cases[] {
        { 0, true, "AIN8_PLUS", "AIN8" },         // the fitted board stands in for the design's
        { 1, false, "AIN8", "AIN4" },             // AIN8 lists no stand-ins
        { 2, true, "GUI row 676", "GUI row 676" },
        { 3, true, "AOUT8", "AOUT8" },
        { 4, false, "AIN4", "GUI row 676" }
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (screen().XisSlotMatching (c.slot), c.matches) << "slot " << c.slot;
        EXPECT_EQ (screen().XgetPhysicalField (c.slot).getText(), c.physical) << "slot " << c.slot;
        EXPECT_EQ (screen().XgetDesignField (c.slot).getText(), c.designed) << "slot " << c.slot;
        EXPECT_TRUE (screen().XgetPhysicalField (c.slot).isVisible()) << "slot " << c.slot;
    }

    EXPECT_TRUE (screen().XisDanteMatching());
    EXPECT_EQ (screen().XgetPhysicalDanteField().getText(), "DANTE_48");

    // Eight slots: the rest are hidden and count as matching.
    for (int slot = 8; slot < 24; ++slot)
    {
        EXPECT_TRUE (screen().XisSlotMatching (slot)) << "slot " << slot;
        EXPECT_FALSE (screen().XgetDesignField (slot).isVisible()) << "slot " << slot;
    }
}

TEST_F (CardConfigWarning, AMismatchPaintsBothFieldsPinkAndItsLabelRed)
{
    // Slot 0 agrees with the design, slot 1 has AIN8 where AIN4 is designed, and the Dante cards
    // differ in their rate.
    DiscoveredRack rack ({ audioIn8, audioIn8 }, dante96);
    dialog.setSize (600, 460);
    dialog.XsetDevices (design, rack.device.get());

    // Card section from 10, (8 + 3) x 25 high; the Dante section 20 below it.
    EXPECT_EQ (screen().getHeight(), 405);
    // Slot 1 lies one row of 25 below slot 0, which starts at 60. The physical field ends at 195 +
    // 167 = 362, and the design field follows after a gap of 10.
    EXPECT_EQ (screen().XgetPhysicalField (1).getBounds(), juce::Rectangle<int> (195, 85, 167, 20));
    EXPECT_EQ (screen().XgetDesignField (1).getBounds(), juce::Rectangle<int> (372, 85, 167, 20));
    EXPECT_EQ (screen().XgetPhysicalDanteField().getBounds(), juce::Rectangle<int> (195, 345, 167, 20));

    EXPECT_EQ (fieldColour (screen().XgetPhysicalField (0)), grey);
    EXPECT_EQ (fieldColour (screen().XgetPhysicalField (1)), pink);
    EXPECT_EQ (fieldColour (screen().XgetDesignField (1)), pink);
    // The label's area ends at 195, where the physical field begins, so red found there belongs to
    // the label.
    EXPECT_FALSE (hasRed ({ 75, 60, 120, 20 })) << "Card Slot 1 matches";
    EXPECT_TRUE (hasRed ({ 75, 85, 120, 20 })) << "Card Slot 2 does not";

    EXPECT_FALSE (screen().XisDanteMatching());
    EXPECT_EQ (fieldColour (screen().XgetDesignDanteField()), pink);
    EXPECT_TRUE (hasRed ({ 75, 345, 120, 20 })) << "the Dante label";
}

// This device's proxy is of another family and has no slots to compare, so the screen shrinks to a
// 45 pixel high line of red text.
TEST_F (CardConfigWarning, ADeviceWithoutRackProxyShowsNoSectionAndTheDialogExplains)
{
    auto proxy = std::make_unique<XHalvoranDeviceProxy> (std::make_unique<XHalvoranDeviceID>());
    auto compact = std::make_unique<XHalvoranPhysicalDevice> (proxy.get());
    dialog.setSize (600, 460);
    dialog.XsetDevices (design, compact.get());

    EXPECT_EQ (screen().getHeight(), 45);
    EXPECT_FALSE (screen().XgetPhysicalField (0).isVisible());
    EXPECT_TRUE (hasRed (screen().getLocalBounds())) << "GUI text 677";

    // With no devices at all the result is the same short screen. It also makes the dialog drop
    // the local device before that is destroyed below.
    dialog.XsetDevices (nullptr, nullptr);
    EXPECT_EQ (screen().getHeight(), 45);

    auto* explanation = findChild<juce::Label> (dialog);
    ASSERT_NE (explanation, nullptr);
    EXPECT_EQ (explanation->getText(), "message row 263");
    // The explanation starts at 360, right where the scroll window ends, and keeps 20 free on
    // either side: 600 - 40 = 560.
    EXPECT_EQ (explanation->getBounds(), juce::Rectangle<int> (20, 360, 560, 60));
    EXPECT_EQ (findChild<XScrollWindow> (dialog)->getBounds(), juce::Rectangle<int> (0, 0, 600, 360));

    compact.reset();
}

TEST_F (CardConfigWarning, OkEndsWithZero)
{
    RecordingDialogResults results;
    dialog.XaddResultListener (&results);
    findChild<juce::TextButton> (dialog)->triggerClick();
    // The click is delivered by the message loop, and a missing result ends the test before back()
    // is called on an empty list.
    ASSERT_TRUE (pumpUntil ([&results] { return ! results.results.empty(); }));
    EXPECT_EQ (results.results.back().second, 0);
}
