/*
 * Checks the canvas's shared style resources: pin outlines, colours, images and the stop cursor,
 * all reached through static calls on XGUIStyle. A test builds them and reads them back through
 * the getters, and the fixture releases them afterwards, so one test's build does not reach the
 * next. Outlines are judged by painting them into small images and reading the alpha of chosen
 * pixels. A missing resource is played by a lookup function that answers nothing for one name and
 * passes the other names on.
 */
#include "foundation/XEmbeddedResources.h"
#include "gui/canvas/XGUIStyle.h"

#include <gtest/gtest.h>

namespace
{
    using Shape = XGUIStyle::PinShape;
    using Image = XGUIStyle::SharedImage;

    class GUIStyle : public ::testing::Test
    {
    protected:
        // A destructor's body runs before the members are destroyed, so the shared resources go
        // while gui still keeps JUCE initialised. The colours test also counts on starting with
        // nothing built.
        ~GUIStyle() override { XGUIStyle::XreleaseSharedResources(); }

        juce::ScopedJuceInitialiser_GUI gui;
    };

    /** The shape filled in opaque white into a transparent image of that size. */
    juce::Image filled (Shape shape, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillPath (XGUIStyle::getPinShape (shape));
        return image;
    }

    // A pixel on an antialiased edge has an alpha between 0 and 255 and passes neither check, so
    // sample points have to lie clear of slanted and curved edges.
    bool isFilledAt (const juce::Image& image, int x, int y)   { return image.getPixelAt (x, y).getAlpha() == 255; }
    bool isEmptyAt (const juce::Image& image, int x, int y)    { return image.getPixelAt (x, y).getAlpha() == 0; }

    /** The application's resources, less one. */
    XGUIStyle::ResourceLookup embeddedWithout (const char* missing)
    {
        // The lambda keeps the pointer, not the text, so the name must outlive the lookup; the
        // string literals used below do. The conversion to juce::String makes the comparison go by
        // characters instead of by address.
        return [missing] (const char* name, std::int32_t& size) -> const char*
        {
            if (juce::String (name) == missing)
            {
                size = 0;
                return nullptr;
            }

            return XEmbeddedResources::XgetNamedResource (name, size);
        };
    }
}

TEST_F (GUIStyle, PinShapesFillTheirOutlines)
{
    XGUIStyle::XbuildSharedResources();

    struct Case
    {
        const char* name;
        Shape shape;
        juce::Point<int> inside, outside;
    };

    // Each case pairs a pixel in the body with one just beyond an edge or in a cut corner. The 8
    // high rectangle covers rows 0 to 7, so (14, 7) is in its last row and (7, 8) is directly
    // below it.
    const Case cases[] {
        { "logic input points right", Shape::logicInput, { 1, 4 }, { 14, 0 } },
        { "logic output points left", Shape::logicOutput, { 13, 4 }, { 0, 0 } },
        { "audio input rounds its right side", Shape::audioInput, { 1, 1 }, { 14, 0 } },
        { "audio output rounds its left side", Shape::audioOutput, { 13, 1 }, { 0, 0 } },
        { "control in/out is a 15 x 10 diamond", Shape::controlInOut, { 7, 5 }, { 0, 0 } },
        { "numeric input narrows to the right", Shape::numericInput, { 1, 7 }, { 14, 8 } },
        { "control input is an 8 high rectangle", Shape::controlInput, { 14, 7 }, { 7, 8 } },
        { "Dante receive points left", Shape::danteReceive, { 18, 1 }, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto image = filled (c.shape, 21, 21);
        EXPECT_TRUE (isFilledAt (image, c.inside.x, c.inside.y)) << c.name;
        EXPECT_TRUE (isEmptyAt (image, c.outside.x, c.outside.y)) << c.name;
    }

    // In the pin's own 15 x 10 box, as a logic pin paints it.
    const auto logicPin = filled (Shape::logicInput, 15, 10);
    EXPECT_TRUE (isFilledAt (logicPin, 1, 4));
    EXPECT_TRUE (isEmptyAt (logicPin, 14, 0));

    // This outline spans x 257 to 267 and y 40 to 60, beyond the 21 x 21 test image, so its bounds
    // are compared instead of pixels.
    EXPECT_EQ (XGUIStyle::getPinShape (Shape::smallTriangle).getBounds(), juce::Rectangle<float> (257.0f, 40.0f, 10.0f, 20.0f));
}

TEST_F (GUIStyle, ColoursAreTransparentUntilBuiltThenHoldTheirValues)
{
    EXPECT_EQ (XGUIStyle::getColours().defaultBorder, juce::Colours::transparentBlack);
    EXPECT_TRUE (XGUIStyle::getPinShape (Shape::logicInput).isEmpty());

    XGUIStyle::XbuildSharedResources();
    const auto& colours = XGUIStyle::getColours();

    EXPECT_EQ (colours.defaultBorder.getARGB(), 0xFF2F4F4Fu);
    EXPECT_EQ (colours.pinSelection.getARGB(), 0xFFC6802Fu);
    EXPECT_EQ (colours.defaultFill.getARGB(), 0x00000000u);
    // withAlpha replaces the FF: 0.4 x 255 = 102 = 0x66, so the expected colour is 0x662020A0.
    EXPECT_EQ (colours.unconnectedLocalPin, juce::Colour (0xFF2020A0).withAlpha (0.4f));
    EXPECT_EQ (colours.selectedCable, juce::Colours::orange);
}

TEST_F (GUIStyle, EveryImageComesFromTheApplicationsResources)
{
    XGUIStyle::XbuildSharedResources();

    // The cast relies on the enumerators running from 0 to numSharedImages - 1 without gaps.
    for (int i = 0; i < XGUIStyle::numSharedImages; ++i)
    {
        const auto image = (Image) i;
        const auto& decoded = XGUIStyle::getImage (image);
        EXPECT_TRUE (decoded.isValid()) << XGUIStyle::getResourceName (image);
        EXPECT_EQ (XGUIStyle::getImageWidth (image), decoded.getWidth()) << XGUIStyle::getResourceName (image);
        EXPECT_EQ (XGUIStyle::getImageHeight (image), decoded.getHeight()) << XGUIStyle::getResourceName (image);
    }
}

TEST_F (GUIStyle, AMissingImageIsNullOfSizeZeroAndTheCursorIsStillBuilt)
{
    struct Case
    {
        const char* missing;
        Image image;
    };

    // The second round builds over the first one's resources, with no release in between.
    for (const auto& c : { Case { "RS232_png", Image::rs232 }, Case { "StopCursor_png", Image::stopCursor } })
    {
        XGUIStyle::XbuildSharedResources (embeddedWithout (c.missing));

        EXPECT_TRUE (XGUIStyle::getImage (c.image).isNull()) << c.missing;
        EXPECT_EQ (XGUIStyle::getImageWidth (c.image), 0) << c.missing;
        EXPECT_EQ (XGUIStyle::getImageHeight (c.image), 0) << c.missing;
        EXPECT_TRUE (XGUIStyle::getImage (Image::rs485).isValid()) << c.missing;
        // This must hold even in the round where StopCursor_png itself is the missing resource.
        EXPECT_NE (XGUIStyle::getStopCursor(), nullptr) << c.missing;
    }
}

TEST_F (GUIStyle, ReleasingEmptiesTheStyleAndItCanBeBuiltAgain)
{
    XGUIStyle::XbuildSharedResources();
    XGUIStyle::XreleaseSharedResources();

    EXPECT_EQ (XGUIStyle::getStopCursor(), nullptr);
    EXPECT_TRUE (XGUIStyle::getImage (Image::tile).isNull());
    EXPECT_EQ (XGUIStyle::getImageWidth (Image::tile), 0);
    EXPECT_TRUE (XGUIStyle::getPinShape (Shape::audioInput).isEmpty());

    // Built twice without a release between: the first cursor is not leaked (ASan, JUCE's leak detector).
    XGUIStyle::XbuildSharedResources();
    XGUIStyle::XbuildSharedResources();

    EXPECT_NE (XGUIStyle::getStopCursor(), nullptr);
    EXPECT_TRUE (XGUIStyle::getImage (Image::tile).isValid());
    EXPECT_FALSE (XGUIStyle::getPinShape (Shape::audioInput).isEmpty());
}
