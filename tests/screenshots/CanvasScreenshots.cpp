/*
 * Paints a reference sheet of the canvas style in three bands: pin shapes, shared images and
 * colour swatches. Each band works out its own grid from an index and reads its content from
 * XGUIStyle at paint time, so the shared resources must live as long as the sheet. The bands share
 * one graphics context and run in a fixed order, with the colour left by one carried into the
 * next.
 */
#include "ScreenshotRegistry.h"
#include "gui/canvas/XGUIStyle.h"

namespace
{
    using Shape = XGUIStyle::PinShape;
    using Image = XGUIStyle::SharedImage;

    /** Every pin shape at three times its size and every shared image in its
        own size, each with its name, and the main style colours as swatches.
        It builds the shared resources while it lives, as the start-up does. */
    class StyleSheet final : public juce::Component
    {
    public:
        StyleSheet()
        {
            XGUIStyle::XbuildSharedResources();
            setSize (760, 700);
        }

        ~StyleSheet() override   { XGUIStyle::XreleaseSharedResources(); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffbfc6cd));
            g.setFont (12.0f);
            paintShapes (g);
            paintImages (g);
            paintColours (g);
        }

    private:
        // Indexed by the numeric value of the pin shape, so the order must follow the enum and
        // there must be a name for each index below numPinShapes. There are 23 names here; a new
        // shape needs a new entry.
        static constexpr const char* shapeNames[] = {
            "audio in", "audio out", "audio in/out", "logic in", "logic out", "logic in/out",
            "control in", "control out", "control in/out", "spare 1", "spare 2", "spare diamond",
            "numeric in", "numeric out", "numeric in/out", "bytes in", "bytes out", "bytes in/out",
            "Dante receive", "Dante transmit", "physical", "physical closed", "small triangle"
        };

        void paintShapes (juce::Graphics& g) const
        {
            g.setColour (juce::Colours::black);
            g.drawText ("Pin shapes (x3)", 10, 5, 200, 16, juce::Justification::centredLeft);

            for (int i = 0; i < XGUIStyle::numPinShapes; ++i)
            {
                // Six cells to a row, each 125 wide and 90 high. Index 7 lands in column 1 of row
                // 1, at x = 135 and y = 115.
                const int x = 10 + (i % 6) * 125, y = 25 + (i / 6) * 90;
                auto path = XGUIStyle::getPinShape ((Shape) i);
                // Taken before the transform, which needs the untouched corner: the shape is first
                // moved to the origin, then scaled, then placed. Scaling first would triple its
                // offset as well.
                const auto bounds = path.getBounds();

                // Drawn from its top left corner: the triangle sits far from its origin.
                path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                         .scaled (3.0f).translated ((float) x + 20.0f, (float) y + 2.0f));
                g.setColour (XGUIStyle::getColours().connectedLocalPin);
                g.fillPath (path);
                g.setColour (juce::Colours::black);
                // Index 22 is in the fourth row at y = 295, so its name ends at 375, above the
                // image heading at 390.
                g.drawText (shapeNames[i], x, y + 66, 120, 14, juce::Justification::centredLeft);
            }
        }

        void paintImages (juce::Graphics& g) const
        {
            // No colour is set here: the text uses the black that paintShapes() leaves behind, so
            // that method must run first.
            g.drawText ("Shared images (own size)", 10, 390, 200, 16, juce::Justification::centredLeft);

            for (int i = 0; i < XGUIStyle::numSharedImages; ++i)
            {
                const auto image = (Image) i;
                const int x = 10 + (i % 6) * 125, y = 410 + (i / 6) * 50;
                // Names line up 36 pixels in unless the image is wider than 32. A 20 pixel image
                // gives 36, a 60 pixel one gives 64.
                const int textX = x + juce::jmax (36, XGUIStyle::getImageWidth (image) + 4);
                g.drawImageAt (XGUIStyle::getImage (image), x, y);
                // The width is what is left of the 125 pixel column, so a name cannot run into the
                // next cell: beside a 60 pixel image it gets 60 pixels. A resource name without
                // "_png" is drawn whole.
                g.drawText (juce::String (XGUIStyle::getResourceName (image)).upToLastOccurrenceOf ("_png", false, false),
                            textX, y, x + 124 - textX, 14, juce::Justification::centredLeft);
            }
        }

        void paintColours (juce::Graphics& g) const
        {
            const auto& c = XGUIStyle::getColours();
            const std::pair<const char*, juce::Colour> swatches[] = {
                { "border", c.defaultBorder }, { "pin selection", c.pinSelection }, { "local pin", c.connectedLocalPin },
                { "local, open", c.unconnectedLocalPin }, { "network pin", c.connectedNetworkPin },
                { "serial pin", c.connectedSerialPin }, { "selected cable", c.selectedCable },
                { "crosspoint", c.danteCrosspointActive }, { "module fill", c.systemModuleFill }
            };

            g.drawText ("Style colours", 10, 625, 200, 16, juce::Justification::centredLeft);

            for (size_t i = 0; i < std::size (swatches); ++i)
            {
                // Nine swatches at a step of 82 put the last one at x = 666, and its label ends at
                // 746 within the 760 wide sheet. A tenth would not fit on this row.
                const int x = 10 + (int) i * 82;
                g.setColour (swatches[i].second);
                g.fillRect (x, 645, 76, 20);
                g.setColour (juce::Colours::black);
                g.drawText (swatches[i].first, x, 667, 80, 14, juce::Justification::centredLeft);
            }
        }
    };

    const ScreenshotRegistration styleSheet ("canvas_style", [] { return std::make_unique<StyleSheet>(); });
}
