/*
 * Registers two boards of title bars, one for panels and tabs and one for projects, each bar under
 * a caption that says what state it is in. Two helper functions build configured bars, and the
 * board takes ownership, places each one below the last and grows to fit. A board therefore needs
 * only a width at the start, and its final height follows from the order and heights of the calls.
 * Colours are shared constants, so design and online bars look alike across both pictures.
 */
#include "ScreenshotRegistry.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XProjectTitleBar.h"
#include "gui/widgets/XTabSelectionTitleBar.h"
#include "gui/widgets/XTitleBar.h"

#include <array>

namespace
{
    const juce::Colour background { 0xffcdcdcd };
    const juce::Colour captionColour { 0xff404040 };
    const juce::Colour designBar { 0xff606060 };
    const juce::Colour onlineBar { 0xffd06060 };

    /** Title bars stacked under captions, on the editor area's grey; each is laid out as it is placed. */
    class BarBoard final : public juce::Component
    {
    public:
        // The starting height of 10 is the top margin; every bar added extends the board from
        // there.
        explicit BarBoard (int width) { setSize (width, 10); }

        /** Adds a bar as wide as the board, or narrower. */
        template <typename Bar>
        Bar& add (const juce::String& caption, std::unique_ptr<Bar> bar, int height, int width = 0)
        {
            // The current height is where the next caption starts. For the first bar, 15 high, the
            // caption lies at y 10, the bar runs from 28 to 43 and the board becomes 55 high,
            // which is where the second caption goes.
            captions.push_back ({ caption, { 10, getHeight(), getWidth() - 20, 16 } });
            // A width of 0 means the full board less 10 pixels on either side, so 600 on a board
            // of 620.
            bar->setBounds (10, getHeight() + 18, width > 0 ? width : getWidth() - 20, height);
            // Has to follow both placements above, since they read the old height.
            setSize (getWidth(), bar->getBottom() + 12);

            // Taken before the move, because the pointer is empty afterwards; the returned
            // reference stays valid as long as the board.
            auto& added = *bar;
            addAndMakeVisible (added);
            bars.push_back (std::move (bar));
            return added;
        }

        void paint (juce::Graphics& g) override
        {
            // The board draws only the background and captions; the bars are child components and
            // paint themselves on top.
            g.fillAll (background);
            g.setColour (captionColour);
            g.setFont (XLookAndFeel::fontHeightSmall);

            for (const auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::centredLeft, true);
        }

    private:
        // Held by the base type so that bars of different classes can share one list.
        std::vector<std::unique_ptr<juce::Component>> bars;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    // Builds a bar that is fully configured but has no bounds yet; the board gives it those.
    // Without zoom the slider is not shown and its value is left alone.
    std::unique_ptr<XTitleBar> panelBar (const juce::String& title, juce::Colour colour, bool active,
                                         std::initializer_list<int> buttons, bool zoom)
    {
        auto bar = std::make_unique<XTitleBar>();
        bar->XsetTitle (title);
        bar->XsetTitleBarColour (colour);
        bar->XsetActive (active);

        for (const int index : buttons)
            bar->XshowButton (index);

        if (zoom)
        {
            bar->XshowZoomSlider();
            bar->XsetZoomValue (0.8);
        }

        return bar;
    }

    const ScreenshotRegistration panelBars ("widgets_title_bars", []
    {
        auto board = std::make_unique<BarBoard> (620);

        board->add ("XTitleBar, active, design mode: close, maximise and resource buttons, zoom slider",
                    panelBar ("Dravik DSP 1 - Schematic", designBar, true,
                              { XTitleBar::closeButton, XTitleBar::maximiseButton, XTitleBar::deviceResourceButton }, true), 15);
        board->add ("XTitleBar, inactive (faded), design mode",
                    panelBar ("Dravik DSP 1 - Control Schematic", designBar, false,
                              { XTitleBar::closeButton, XTitleBar::maximiseButton }, false), 15);
        board->add ("XTitleBar, active, online: close and resume buttons",
                    panelBar ("Halvoran 0808 - Panel 1", onlineBar, true, { XTitleBar::closeButton, XTitleBar::resumeButton }, true), 15);
        board->add ("XTitleBar, inactive, online",
                    panelBar ("Halvoran 0808 - Panel 2", onlineBar, false, { XTitleBar::closeButton, XTitleBar::maximiseButton }, false), 15);

        // The tab is chosen on the reference that add returns, after the bar has been placed;
        // index 1 is the second tab.
        board->add ("XTabSelectionTitleBar, second tab current",
                    std::make_unique<XTabSelectionTitleBar> (juce::StringArray { "Web Server Page Editor", "System Scheduler Editor",
                                                                                 "3rd Party Control Elements" },
                                                             juce::Colour (0xffd8d8d8)), 25)
            .setCurrentTabIndex (1);

        // A child panel of a project at 800 x 600: its title stops short of its buttons.
        board->add ("XTitleBar of a narrow child panel, active: close and maximise buttons",
                    panelBar ("Analog Audio Card S2", designBar, true, { XTitleBar::closeButton, XTitleBar::maximiseButton }, false),
                    15, 140);
        board->add ("XTitleBar of a narrow child panel, with zoom slider",
                    panelBar ("GPIO Voltage Card S8", designBar, true, { XTitleBar::closeButton, XTitleBar::maximiseButton }, true),
                    15, 200);

        return board;
    });

    std::unique_ptr<XProjectTitleBar> projectBar (bool online)
    {
        // Static, because the table below stores pointers to these strings and they must stay
        // valid after the function returns.
        static const std::array<juce::String, 3> names { "Day", "Evening", "Conference" };
        // The empty braces set every slot to null, so presets without a name are null pointers.
        // The table needs at least five slots for the index used below.
        std::array<const juce::String*, XProjectTitleBar::numPresets> table {};
        table[0] = &names[0];
        table[1] = &names[1];
        table[4] = &names[2];

        auto bar = std::make_unique<XProjectTitleBar>();
        bar->XsetTitle ("Harbour Hall");
        bar->XsetTitleBarColour (online ? onlineBar : designBar);
        bar->XsetActive (true);
        bar->XsetOnlineMode (online);
        // The second argument is a zero-based index: 1 is preset 2, "Evening", and 4 is preset 5,
        // "Conference". Both are slots filled above; the captions of the pictures name these
        // numbers.
        bar->XsetPresetList (table.data(), online ? 4 : 1);
        bar->XshowButton (XTitleBar::saveButton);
        bar->XshowButton (online ? XTitleBar::tileResumeButton : XTitleBar::tileButton);

        // Mute goes with online mode and the zoom slider with design mode, so no bar from here has
        // both.
        if (online)
            bar->XshowButton (XTitleBar::muteButton);
        else
            bar->XshowZoomSlider();

        return bar;
    }

    const ScreenshotRegistration projectBars ("widgets_project_title_bar", []
    {
        auto board = std::make_unique<BarBoard> (1220);
        board->add ("XProjectTitleBar, design mode: preset 2 active, save and tile buttons, zoom slider", projectBar (false), 30);
        board->add ("XProjectTitleBar, online control: preset 5 active, save, tile-resume and mute buttons", projectBar (true), 30);

        // The project panel between the two side columns of an 800 x 600 window.
        auto newProject = std::make_unique<XProjectTitleBar>();
        // Set up by hand, because projectBar would also give it presets, a tile button and a zoom
        // slider.
        newProject->XsetTitle ("New Project");
        newProject->XsetTitleBarColour (designBar);
        newProject->XsetActive (true);
        newProject->XsetOnlineMode (false);
        newProject->XshowButton (XTitleBar::saveButton);
        board->add ("XProjectTitleBar at 800 x 600, a new project: save button", std::move (newProject), 30, 296);
        // The same bar as the first on this board, squeezed from 1200 pixels to 296.
        board->add ("XProjectTitleBar at 800 x 600, design mode: preset 2 active, save and tile buttons", projectBar (false), 30, 296);
        return board;
    });
}
