/*
 * Draws single system pins into images and compares chosen pixels with the colour or outline
 * expected for their kind and state. A test makes a module with one point, takes its pin and
 * changes the state on the pin or on the model. It then calls pixelOf, which paints the pin anew
 * each time. The order of state changes matters, because earlier states are often left on to show
 * which one wins.
 */
#include "PinTestObjects.h"
#include "XPathInterior.h"

#include "containers/XSystemIO.h"
#include "foundation/XEmbeddedResources.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/canvas/XGUISystemIO.h"

namespace
{
    using Shape = XGUIStyle::PinShape;

    bool near (juce::Colour a, juce::Colour b)
    {
        // Each channel may differ by 3. Opacity is compared as well, so a faded pin does not pass
        // for an opaque one; for a fully transparent first colour the red, green and blue values
        // carry no meaning and are ignored.
        auto close = [] (int x, int y) { return std::abs (x - y) <= 3; };
        return close (a.getAlpha(), b.getAlpha()) && (a.getAlpha() == 0 || (close (a.getRed(), b.getRed())
                   && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue())));
    }

    class GUISystemPins : public XPinFixture
    {
    protected:
        GUISystemPins()     { XGUIStyle::XbuildSharedResources(); }
        ~GUISystemPins() override { XGUIStyle::XreleaseSharedResources(); }

        /** A module with one point of the type in the direction, and its view. */
        XGUIConnectivityComponent* moduleWith (int pointType, int direction, juce::Point<int> at)
        {
            auto created = createObjectAs<XWalkingModule> (moduleTypeID, project.get());
            auto* model = created.get();
            project->XaddChild (std::move (created));
            model->addPoint (pointType, direction);
            // Position and size are set on the model before show, so the view starts out with its
            // final geometry.
            model->setPosition (at.x, at.y);
            model->setSize (100, 60);
            project->XclearUndoBuffer();
            return show (*model);
        }

        static juce::Colour pixelOf (juce::Component& pin, juce::Point<int> at)
        {
            // At scale 1 a pixel of the image is a pixel of the pin. The snapshot paints at once,
            // so a state change shows without waiting for the message loop.
            return pin.createComponentSnapshot (pin.getLocalBounds(), true, 1.0f).getPixelAt (at.x, at.y);
        }
    };
}

//==============================================================================
TEST_F (GUISystemPins, EachKindShowsItsStateColourFirstMatchWinning)
{
    const juce::Colour local (0xFF2020A0), network (0xFF202020), selection (0xFFC6802F);
    const auto pink = juce::Colours::pink, red = juce::Colours::red;

    struct Case
    {
        int pointType;
        juce::Colour connected;
        std::optional<Shape> outputShape;   // none: the rounded body
    };

    // Three groups: local signals, network signals, and ports. Signal kinds have an outline of
    // their own for outputs, ports use the rounded body and are pink.
    const Case cases[] {
        { XSystemAudioIO::typeID, local, Shape::audioOutput },
        { XSystemLogicIO::typeID, local, Shape::logicOutput },
        { XSystemControlIO::typeID, local, Shape::controlOutput },
        { XSystemNetworkAudioIO::typeID, network, Shape::audioOutput },
        { XSystemNetworkLogicIO::typeID, network, Shape::logicOutput },
        { XSystemNetworkControlIO::typeID, network, Shape::controlOutput },
        { XSystemRS232IO::typeID, pink, std::nullopt },
        { XSystemRS485IO::typeID, pink, std::nullopt },
        { XSystemPotIO::typeID, pink, std::nullopt },
        { XSystemEthernetIO::typeID, pink, std::nullopt },
    };

    for (const auto& c : cases)
    {
        auto* from = moduleWith (c.pointType, XIO::output, { 20, 20 });
        auto* to = moduleWith (c.pointType, XIO::input, { 300, 20 });
        auto* pin = from->XgetOutputIO (0);
        ASSERT_NE (dynamic_cast<XGUISystemIO*> (pin), nullptr) << c.pointType;
        EXPECT_EQ (pin->getWidth(), 15) << c.pointType;
        EXPECT_EQ (pin->getHeight(), 10) << c.pointType;

        // Left of the picture a port pin shows its body alone.
        const auto at = c.outputShape ? interiorOf (XGUIStyle::getPinShape (*c.outputShape)) : juce::Point<int> (1, 5);
        ASSERT_GE (at.x, 0) << c.pointType;

        // An unconnected pin has the same colour at 40 percent opacity, an alpha of 102 out of
        // 255.
        EXPECT_TRUE (near (pixelOf (*pin, at), c.connected.withAlpha (0.4f))) << c.pointType << ": unconnected";

        auto& source = modelOf (*from);
        // The link is made on the models alone and the pin gets no refresh call here, so the next
        // snapshot has to pick up the connection by itself.
        source.XgetOutputPoint (0)->XcreateNewOutputLink (source.XgetComponentID(), 0, modelOf (*to).XgetComponentID(), 0);
        ASSERT_TRUE (source.XgetOutputPoint (0)->isConnected());
        EXPECT_TRUE (near (pixelOf (*pin, at), c.connected)) << c.pointType << ": connected";

        pin->XsetSelected (true);
        EXPECT_TRUE (near (pixelOf (*pin, at), selection)) << c.pointType << ": selected";

        // The pin is still connected and selected at this point, so red shows that the drop
        // highlight outranks both.
        pin->XsetDropHighlight (true);
        EXPECT_TRUE (near (pixelOf (*pin, at), red)) << c.pointType << ": drop target";
        pin->XsetDropHighlight (false);
        pin->XsetSelected (false);
    }
}

TEST_F (GUISystemPins, SignalPinsDrawTheOutlineOfTheirDirection)
{
    auto* view = moduleWith (XSystemAudioIO::typeID, XIO::input, { 20, 20 });
    auto* pin = view->XgetInputIO (0);
    const auto& inputShape = XGUIStyle::getPinShape (Shape::audioInput);
    const auto& outputShape = XGUIStyle::getPinShape (Shape::audioOutput);

    // A pixel the input outline covers and the output outline leaves empty, and the reverse.
    std::optional<juce::Point<int>> onlyInput, onlyOutput;

    // The border of the 15 x 10 pin is left out. Adding 0.5 tests the centre of a pixel.
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 14; ++x)
        {
            const bool in = inputShape.contains (x + 0.5f, y + 0.5f), out = outputShape.contains (x + 0.5f, y + 0.5f);
            // A pixel counts as an edge if its left and right neighbours differ for either
            // outline; for x 5 these are the centres 4.5 and 6.5. Such pixels may be partly
            // covered and would blur the result.
            const bool edge = inputShape.contains (x - 0.5f, y + 0.5f) != inputShape.contains (x + 1.5f, y + 0.5f)
                              || outputShape.contains (x - 0.5f, y + 0.5f) != outputShape.contains (x + 1.5f, y + 0.5f);

            if (! edge && in && ! out && ! onlyInput)
                onlyInput = juce::Point<int> (x, y);

            if (! edge && out && ! in && ! onlyOutput)
                onlyOutput = juce::Point<int> (x, y);
        }

    // If one outline lies within the other, only one of the two points exists, so one is enough.
    ASSERT_TRUE (onlyInput.has_value() || onlyOutput.has_value());

    if (onlyInput)
    {
        // The pin is unconnected and so has an alpha of about 102; the limit of 90 leaves some
        // room below that.
        EXPECT_GT (pixelOf (*pin, *onlyInput).getAlpha(), 90);
    }

    if (onlyOutput)
    {
        EXPECT_EQ (pixelOf (*pin, *onlyOutput).getAlpha(), 0);
    }
}

TEST_F (GUISystemPins, ThePlainPinIsWhiteAndRedWhenSelectedWhateverItsState)
{
    auto* view = moduleWith (XSystemIO::typeID, XIO::output, { 20, 20 });
    auto* pin = view->XgetOutputIO (0);
    ASSERT_NE (dynamic_cast<XGUISystemIO*> (pin), nullptr);

    // The highlight stays on for both checks. White has to be seen first, because the highlight of
    // other pins is red too and could not be told from the selection colour afterwards.
    pin->XsetDropHighlight (true);
    EXPECT_TRUE (near (pixelOf (*pin, { 7, 5 }), juce::Colours::white));

    pin->XsetSelected (true);
    EXPECT_TRUE (near (pixelOf (*pin, { 7, 5 }), juce::Colours::red));
}

TEST_F (GUISystemPins, ThePortPinDrawsItsPictureBesideTheBodyAndOnlyTheBodyWithoutIt)
{
    // Connected, so that the picture is drawn opaque (it takes the state colour's opacity).
    auto* view = moduleWith (XSystemRS232IO::typeID, XIO::output, { 20, 20 });
    auto* other = moduleWith (XSystemRS232IO::typeID, XIO::input, { 300, 20 });
    modelOf (*view).XgetOutputPoint (0)->XcreateNewOutputLink (modelOf (*view).XgetComponentID(), 0,
                                                               modelOf (*other).XgetComponentID(), 0);
    auto* pin = view->XgetOutputIO (0);
    const auto picture = XGUIStyle::getImage (XGUIStyle::SharedImage::rs232);
    ASSERT_TRUE (picture.isValid());

    // An opaque picture pixel inside the pin that is not the body's colour.
    const auto body = juce::Colours::pink;
    std::optional<juce::Point<int>> at;

    // The search stops at the first match. The picture is drawn 2 pixels to the right, so x ends
    // at 11 to stay within the 15-pixel pin: 11 + 2 = 13.
    for (int y = 1; y < juce::jmin (9, picture.getHeight()) && ! at; ++y)
        for (int x = 0; x < juce::jmin (12, picture.getWidth()) && ! at; ++x)
            if (picture.getPixelAt (x, y).getAlpha() == 255 && ! near (picture.getPixelAt (x, y), juce::Colours::pink))
                at = juce::Point<int> (x, y);

    ASSERT_TRUE (at.has_value());
    EXPECT_TRUE (near (pixelOf (*pin, *at + juce::Point<int> (2, 0)), picture.getPixelAt (at->x, at->y)));

    // The resources are built again with a loader that withholds one picture and passes other
    // names on. The existing pin must then show its body at the same pixel, so it cannot rely on a
    // picture kept from before.
    XGUIStyle::XbuildSharedResources ([] (const char* name, std::int32_t& size) -> const char*
    {
        if (juce::String (name) == "RS232_png")
        {
            size = 0;
            return nullptr;
        }

        return XEmbeddedResources::XgetNamedResource (name, size);
    });

    EXPECT_TRUE (near (pixelOf (*pin, *at + juce::Point<int> (2, 0)), body));
}
