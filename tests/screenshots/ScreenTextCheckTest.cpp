/*
 * Runs ScreenTextCheck over a table of small component trees, some with one text defect and some
 * that look risky but read well. Each table entry holds a function that fills an empty scene and
 * the kind of problem expected, if there is one. The test builds a fresh scene per entry, passes
 * its root to the check and compares the kinds found. Sizes and positions are picked so that
 * glyphs fall clearly on one side of an edge, so changing a number can change what a case proves.
 */
#include "ScreenTextCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
    // Has to stay wider than the 160 pixel title strip and the 200 pixel view below, or the cases
    // that rely on it running on would no longer show a defect.
    const juce::String longLine { "Analog Audio Card S2 in the stage rack" };

    /** A component that paints what it is given; children are added by the case. */
    class Painted final : public juce::Component
    {
    public:
        // The painter also receives the component, so a case can derive its shapes from the
        // current size instead of repeating it.
        explicit Painted (std::function<void (juce::Graphics&, juce::Component&)> paintWith) : painter (std::move (paintWith)) {}

        void paint (juce::Graphics& g) override     { painter (g, *this); }

    private:
        std::function<void (juce::Graphics&, juce::Component&)> painter;
    };

    // The last argument of drawText turns the ellipsis off, so a long text is not shortened with
    // dots. Callers pass an area wider than the component or view to let the glyphs run past its
    // edge.
    void writeText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colours::black);
        g.setFont (15.0f);
        g.drawText (text, area, juce::Justification::centredLeft, false);
    }

    /** A root holding one painted component, so that what lies around it shows. */
    struct Scene
    {
        // Members are destroyed in reverse order: the controls and viewports in others go first,
        // then the painted component, then the root. A viewport therefore never outlives the
        // component it shows.
        juce::Component root;
        std::unique_ptr<juce::Component> painted;
        std::vector<std::unique_ptr<juce::Component>> others;
    };

    using SceneMaker = std::function<void (Scene&)>;

    struct Case
    {
        const char* name;
        SceneMaker make;
        std::optional<ScreenTextCheck::Problem::Kind> expected;   // none: the texts read well
    };

    // Suits cases whose painted component sits directly on the root; those with a viewport build
    // their scene themselves, since the component then belongs inside the view.
    void place (Scene& scene, std::function<void (juce::Graphics&, juce::Component&)> paint, juce::Rectangle<int> bounds)
    {
        scene.root.setSize (400, 200);
        scene.painted = std::make_unique<Painted> (std::move (paint));
        scene.painted->setBounds (bounds);
        scene.root.addAndMakeVisible (*scene.painted);
    }

    const Case cases[] = {
        { "a title running under a button drawn after it", [] (Scene& scene)
          {
              place (scene, [] (juce::Graphics& g, juce::Component&) { writeText (g, longLine, { 5, 0, 400, 15 }); }, { 0, 0, 160, 15 });
              auto button = std::make_unique<juce::TextButton> ("x");
              // Covers x 120 to 133 of the 160 pixel strip, in the middle of the title, which
              // starts at x 5. As a child, the button is drawn after its parent's paint.
              button->setBounds (120, 1, 13, 13);
              scene.painted->addAndMakeVisible (*button);
              scene.others.push_back (std::move (button));
          }, ScreenTextCheck::Problem::hidden },

        { "a line drawn through a text", [] (Scene& scene)
          {
              place (scene, [] (juce::Graphics& g, juce::Component&)
              {
                  writeText (g, "RS232 1", { 20, 10, 100, 20 });
                  g.setColour (juce::Colours::blue);
                  // The text area spans y 10 to 30 and is centred vertically, so a line at y 20
                  // goes through the middle of the letters.
                  g.drawHorizontalLine (20, 10.0f, 120.0f);
              }, { 10, 10, 200, 60 });
          }, ScreenTextCheck::Problem::crossing },

        { "a text reaching out of the body it is written on", [] (Scene& scene)
          {
              place (scene, [] (juce::Graphics& g, juce::Component& c)
              {
                  g.setColour (juce::Colours::darkblue);
                  // With a width of 200 the body ends at x 3 + 140 = 143, while the text starts at
                  // 10 and may run to 200, so its end crosses the right edge.
                  g.fillRoundedRectangle (3.0f, 3.0f, (float) c.getWidth() - 60.0f, 30.0f, 5.0f);
                  g.setColour (juce::Colours::white);
                  g.setFont (15.0f);
                  g.drawText ("192.168.1.21 (FIXED IP)", 10, 3, c.getWidth() - 10, 30, juce::Justification::centredLeft, false);
              }, { 10, 10, 200, 40 });
          }, ScreenTextCheck::Problem::crossing },

        { "a translucent icon under the first letters of a message", [] (Scene& scene)
          {
              place (scene, [] (juce::Graphics& g, juce::Component&)
              {
                  g.setColour (juce::Colour (0x40b69900));
                  // The circle has its centre at (52, 52) and a radius of 65. At y 20, the middle
                  // of the text, its edge lies near x 109, so a message starting at x 80 begins on
                  // the icon and leaves it.
                  g.fillEllipse (-13.0f, -13.0f, 130.0f, 130.0f);
                  writeText (g, "Please Select", { 80, 10, 200, 20 });
              }, { 0, 0, 300, 120 });
          }, ScreenTextCheck::Problem::crossing },

        { "a paragraph laid out wider than the view that shows it", [] (Scene& scene)
          {
              scene.root.setSize (400, 200);
              auto view = std::make_unique<juce::Viewport>();
              // Without scroll bars the full 200 by 100 pixels show the page.
              view->setScrollBarsShown (false, false);
              view->setBounds (0, 0, 200, 100);
              scene.painted = std::make_unique<Painted> ([] (juce::Graphics& g, juce::Component&)
              {
                  // Three lines between y 10 and 70 all lie within the view's height and run past
                  // its side at x 200; the check asks for at least two such lines.
                  for (int line = 0; line < 3; ++line)
                      writeText (g, longLine, { 10, 10 + line * 20, 580, 20 });
              });
              scene.painted->setSize (600, 300);
              // False leaves ownership with the scene, which already holds the component in a
              // unique_ptr; otherwise it would be deleted twice.
              view->setViewedComponent (scene.painted.get(), false);
              scene.root.addAndMakeVisible (*view);
              scene.others.push_back (std::move (view));
          }, ScreenTextCheck::Problem::hidden },

        { "a text whole on its body", [] (Scene& scene)
          {
              place (scene, [] (juce::Graphics& g, juce::Component& c)
              {
                  g.setColour (juce::Colours::darkblue);
                  // The body spans x 3 to 197 and the text area x 10 to 190, so the glyphs stay
                  // clear of its edges.
                  g.fillRoundedRectangle (c.getLocalBounds().toFloat().reduced (3.0f), 5.0f);
                  g.setColour (juce::Colours::white);
                  g.setFont (15.0f);
                  g.drawText ("192.168.1.21", c.getLocalBounds().reduced (10, 3), juce::Justification::centredLeft, false);
              }, { 10, 10, 200, 40 });
          }, std::nullopt },

        { "a text under an overlay that hides it whole", [] (Scene& scene)
          {
              place (scene, [] (juce::Graphics& g, juce::Component&) { writeText (g, longLine, { 5, 5, 300, 20 }); }, { 0, 0, 320, 40 });
              auto overlay = std::make_unique<juce::Label> ("overlay", "Flashing");
              overlay->setColour (juce::Label::backgroundColourId, juce::Colours::black);
              // Covering the whole component leaves no part of the text showing, unlike the button
              // above, which cuts a title in two.
              overlay->setBounds (scene.painted->getLocalBounds());
              scene.painted->addAndMakeVisible (*overlay);
              scene.others.push_back (std::move (overlay));
          }, std::nullopt },

        { "one line of a wide table scrolled sideways", [] (Scene& scene)
          {
              scene.root.setSize (400, 200);
              auto view = std::make_unique<juce::Viewport>();
              view->setScrollBarsShown (false, false);
              view->setBounds (0, 0, 200, 100);
              scene.painted = std::make_unique<Painted> ([] (juce::Graphics& g, juce::Component&)
              {
                  // Runs past the view's side like the paragraph, but a single line stays below
                  // the two that count as hidden.
                  writeText (g, "Items  Device Name  Manufacturer  Model  Wire Type", { 10, 10, 580, 20 });
              });
              scene.painted->setSize (600, 300);
              view->setViewedComponent (scene.painted.get(), false);
              scene.root.addAndMakeVisible (*view);
              scene.others.push_back (std::move (view));
          }, std::nullopt },
    };
}

TEST (ScreenTextCheck, FindsPaintedTextsCoveredCrossedOrCutByTheirViewAndPassesSoundOnes)
{
    for (const auto& c : cases)
    {
        Scene scene;
        c.make (scene);
        const auto problems = ScreenTextCheck::findProblems (scene.root);

        if (! c.expected.has_value())
        {
            // A sound scene must give no problem of any kind, so each one found is reported as its
            // own failure.
            for (const auto& problem : problems)
                ADD_FAILURE() << c.name << ": " << problem.describe();

            continue;
        }

        // Other kinds may turn up beside the expected one, as a title that runs under a button can
        // also leave its component's bounds.
        const auto found = std::any_of (problems.begin(), problems.end(),
                                        [&] (const ScreenTextCheck::Problem& p) { return p.kind == *c.expected; });
        EXPECT_TRUE (found) << c.name << ": not found; " << problems.size() << " other problems";
    }
}
