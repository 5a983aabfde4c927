/*
 * Checks a screen that shows the resource figures of a rack DSP device, which are kept in the
 * device's identity record. The tests put raw values into that record, hand the device to the
 * screen and read the label texts back, while the recorded command queue tells whether the device
 * was also asked for fresh figures. Layout is checked through label bounds, and the red notice for
 * another device family by looking for red pixels in a rendered snapshot.
 */
#include "DeviceSetupTestObjects.h"
#include "XFakeTextLookup.h"
#include "gui/dialogs/XDeviceSetupResourceScreen.h"

#include <gtest/gtest.h>

namespace
{
    using Screen = XDeviceSetupResourceScreen;

    class ResourceScreen : public ::testing::Test
    {
    protected:
        ResourceScreen() { screen.setSize (745, 10); }

        static void storeValues (XRackDSPSetupDevice& rack, std::initializer_list<juce::int32> values)
        {
            // Zero-filled, so a list shorter than the array leaves the remaining values at 0. The
            // list may hold at most XnumResourceValues entries.
            juce::uint32 stored[XDravikDeviceID::XnumResourceValues] = {};
            int i = 0;

            // The record holds unsigned words, so a negative figure is stored as its two's
            // complement: -5 becomes 4294967291, which the temperature label has to turn back into
            // "-5C".
            for (auto value : values)
                stored[i++] = (juce::uint32) value;

            rack.identity->XsetResourceValues (stored);
        }

        juce::StringArray labelTexts()
        {
            juce::StringArray shown;

            for (int value = 0; value < Screen::numValues; ++value)
                shown.add (screen.XgetValueLabel ((Screen::Value) value).getText());

            return shown;
        }

        /** Whether a clearly red pixel is drawn inside the box. */
        bool hasRedIn (juce::Rectangle<int> box)
        {
            const auto image = screen.createComponentSnapshot (screen.getLocalBounds());

            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 90 && c.getBlue() < 90)
                        return true;

            return false;
        }

        // Declared before the screen so that JUCE is initialised before the component is built and
        // shut down after it is destroyed.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeTextLookup texts;
        Screen screen;
    };
}

TEST_F (ResourceScreen, AnOnlineRackDSPDeviceIsAskedAndItsStoredFiguresAreShown)
{
    XRackDSPSetupDevice rack ("");
    rack.setOnline (true);
    storeValues (rack, { 11, 12, 21, 22, 31, 32, 47, 3 });

    screen.XsetPhysicalDevice (rack.device.get());

    // Attaching queues one request and does not wait for it: the labels below already show the
    // stored figures.
    ASSERT_EQ (rack.queued().size(), 1u);
    EXPECT_EQ (rack.queued()[0].command, 32);
    EXPECT_EQ (rack.queued()[0].mode, XBaseProxy::asynchronousMode);
    EXPECT_TRUE (rack.queued()[0].arguments.isEmpty());
    EXPECT_EQ (labelTexts(), juce::StringArray ({ "11", "12", "21", "22", "31", "32", "47C", "3" }));
    EXPECT_TRUE (screen.XgetValueLabel (Screen::temperature).isVisible());
    EXPECT_EQ (screen.getHeight(), 310);

    // The answer shows at the device's next status report.
    storeValues (rack, { 1, 2, 3, 4, 5, 6, -5, 0 });
    // Calls the listener callback directly in place of a real report, so the labels are refreshed
    // before the next line reads them.
    rack.device->actionListenerCallback ("e");
    EXPECT_EQ (screen.XgetValueLabel (Screen::temperature).getText(), "-5C");
    EXPECT_EQ (screen.XgetValueLabel (Screen::core2External).getText(), "6");
}

TEST_F (ResourceScreen, AnOfflineDeviceIsNotAskedAndShowsWhatItLastReported)
{
    XRackDSPSetupDevice rack ("");
    rack.setOnline (false);
    storeValues (rack, { 1, 2, 3, 4, 5, 6, 40, 9 });

    screen.XsetPhysicalDevice (rack.device.get());

    EXPECT_TRUE (rack.queued().empty());
    EXPECT_EQ (screen.XgetValueLabel (Screen::temperature).getText(), "40C");
    EXPECT_EQ (screen.XgetValueLabel (Screen::errorCount).getText(), "9");
}

TEST_F (ResourceScreen, ARackDSPDeviceWithoutItsProxyShowsZerosNotAnEarlierDevicesFigures)
{
    XRackDSPSetupDevice rack ("");
    storeValues (rack, { 1, 2, 3, 4, 5, 6, 40, 9 });
    // Fills the labels with other figures first; without this the zeros expected below could
    // simply be the initial texts.
    screen.XsetPhysicalDevice (rack.device.get());

    XHalvoranDeviceProxy otherProxy (std::make_unique<XDravikDeviceID>());
    XDravikDSPPhysicalDevice withoutRackProxy (&otherProxy);
    screen.XsetPhysicalDevice (&withoutRackProxy);

    EXPECT_EQ (labelTexts(), juce::StringArray ({ "0", "0", "0", "0", "0", "0", "0C", "0" }));
    // The local device ends with this test while the screen, a fixture member, lives on, so it is
    // detached first.
    screen.XclearPhysicalDevice();
}

TEST_F (ResourceScreen, TheCore2ColumnFollowsTheWidthAndOtherDevicesGetTheRedNotice)
{
    XRackDSPSetupDevice rack ("");
    screen.XsetPhysicalDevice (rack.device.get());

    EXPECT_EQ (screen.XgetValueLabel (Screen::core2Data).getBounds(), juce::Rectangle<int> (495, 185, 100, 18));
    EXPECT_EQ (screen.XgetValueLabel (Screen::core1Program).getBounds(), juce::Rectangle<int> (245, 210, 100, 18));
    EXPECT_EQ (screen.XgetValueLabel (Screen::temperature).getBounds(), juce::Rectangle<int> (245, 30, 100, 18));
    EXPECT_FALSE (hasRedIn ({ 55, 22, 400, 15 }));

    XCompactSetupDevice compact ("");
    compact.setOnline (true);
    screen.XsetPhysicalDevice (compact.device.get());

    // Being online is not enough to be asked: the compact device is online and its queue stays
    // empty.
    EXPECT_TRUE (compact.queued().empty());
    EXPECT_FALSE (screen.XgetValueLabel (Screen::temperature).isVisible());
    EXPECT_EQ (screen.getHeight(), 310);
    EXPECT_TRUE (hasRedIn ({ 55, 22, 400, 15 }));
}
