/*
 * Pictures the library trees in their several contexts, the library panel offline and online, and
 * the page list open and collapsed. Library pictures first make sure that the shipped definitions
 * are loaded, then build a display, choose its context and run the message loop briefly so that
 * the rows are laid out. Preset lists and pages belong to the picture, while the displays only
 * refer to them, so they are detached or outlived by declaration order.
 */
#include "ScreenshotRegistry.h"
#include "containers/XContainerClasses.h"
#include "containers/XNamedContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XPageSelectionDisplay.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XNamedComponent.h"

namespace
{
    /** The shipped definitions, loaded for the first library picture and released at exit. */
    struct ShippedDefinitions
    {
        ShippedDefinitions()
        {
            // Without the user's protocol file the load answers false, but every shipped document is in.
            XDefinitionLibraryManager::XgetInstance().XloadDefinitionLibraries();
            XregisterContainerClasses();
        }

        ~ShippedDefinitions() { XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries(); }
    };

    void loadShippedDefinitions()
    {
        // A function-local static is built on the first call only, so later pictures reuse the
        // loaded definitions, and its destructor runs at program exit.
        static const ShippedDefinitions definitions;
    }

    /** Lets a tree lay its rows out, which it does on the message loop. */
    void settle()
    {
        // Blocks for about 50 ms while pending messages are delivered. Anything a component posts
        // to itself takes effect here; without it a picture could catch the state before the
        // update.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    /** The library display of the build's edition in one context. */
    std::unique_ptr<juce::Component> libraryIn (int context, int edition = 1, const juce::String& search = {})
    {
        // Has to come before the display is built, since the tree is filled from these
        // definitions.
        loadShippedDefinitions();
        auto display = std::make_unique<XComponentSelectionDisplay> (XLibraryScope { edition, 2, false });
        display->setSize (240, 520);
        display->XsetLibraryContext (context);

        if (search.isNotEmpty())
            for (auto* child : display->getChildren())
                if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                {
                    // The search box is found by type among the direct children. Passing true
                    // announces the change as typing would, and the following settle lets the tree
                    // react to it.
                    editor->setText (search, true);
                    settle();
                }

        settle();
        return display;
    }

    /** A project's preset list with two named presets. */
    std::unique_ptr<XProjectPresetContainer> makePresets()
    {
        auto object = XBaseObject::XcreateObject (78100);
        // release hands the object over to the cast pointer, so exactly one owner remains. Both
        // callers load the definitions first, which also registers the container classes.
        std::unique_ptr<XProjectPresetContainer> presets (dynamic_cast<XProjectPresetContainer*> (object.release()));
        presets->XaddProjectPresetData (0, "Morning", true);
        presets->XaddProjectPresetData (4, "Evening", true);
        return presets;
    }

    /** The presets context with a project's presets attached. */
    class PresetsPicture final : public juce::Component
    {
    public:
        PresetsPicture()
        {
            // The presets are attached before the context that lists them is chosen.
            display.XsetPresetContainer (presets.get());
            display.XsetLibraryContext (5);
            addAndMakeVisible (display);
            setSize (240, 200);
            settle();
        }

        // Detaches the presets while they still exist, so the display holds no pointer to them
        // during teardown.
        ~PresetsPicture() override { display.XsetPresetContainer (nullptr); }

        void resized() override { display.setBounds (getLocalBounds()); }

    private:
        // Members are initialized in declaration order, so this one exists for its side effect:
        // the comma expression loads the definitions before makePresets and the display below run.
        // Moving it down would break that order.
        const bool loaded = (loadShippedDefinitions(), true);
        std::unique_ptr<XProjectPresetContainer> presets = makePresets();
        XComponentSelectionDisplay display { XLibraryScope { 1, 2, false } };
    };

    /** The library panel with a project's presets, kept as the one instance while shown. */
    class LibraryPanelPicture final : public juce::Component
    {
    public:
        explicit LibraryPanelPicture (int onlineMode)
        {
            loadShippedDefinitions();
            // Made in the body rather than in a member initializer, so that the definitions are
            // loaded by then.
            presets = makePresets();

            auto& panel = XComponentSelectionPanel::XgetInstance();
            panel.XsetPresetContainer (presets.get());
            panel.XsetLibraryContext (4);
            panel.XsetOnlineMode (onlineMode);
            addAndMakeVisible (panel);
            setSize (240, 560);
            settle();
        }

        // The panel is a shared instance, not a member, so it has to be cleaned up by hand: first
        // it lets go of the presets, which are freed after this body, then it leaves this
        // component, and only then is it deleted.
        ~LibraryPanelPicture() override
        {
            XComponentSelectionPanel::XgetInstance().XsetPresetContainer (nullptr);
            removeChildComponent (&XComponentSelectionPanel::XgetInstance());
            XComponentSelectionPanel::XdeleteInstance();
        }

        void resized() override { XComponentSelectionPanel::XgetInstance().setBounds (getLocalBounds()); }

    private:
        std::unique_ptr<XProjectPresetContainer> presets;
    };

    /** A page list of four pages, the second selected. */
    class PageListPicture final : public juce::Component
    {
    public:
        explicit PageListPicture (bool collapsed)
        {
            for (auto* name : { "Main Hall", "Lobby", "Conference Room", "Outdoor" })
            {
                auto page = std::make_unique<XNamedComponent>();
                page->XsetName (name);
                pages.XaddChild (std::move (page));
            }

            list.XsetPageContainer (&pages);
            // The index counts from 0, so 1 selects "Lobby".
            list.XselectPage (1);
            addAndMakeVisible (list);
            setSize (collapsed ? 20 : 160, 300);

            if (collapsed)
                for (auto* child : list.getChildren())
                    if (auto* arrow = dynamic_cast<juce::ImageButton*> (child); arrow != nullptr && arrow->isVisible())
                    {
                        // triggerClick only posts the click; the settle below delivers it. The
                        // loop stops after the first visible image button, so a second one is not
                        // pressed as well.
                        arrow->triggerClick();
                        break;
                    }

            settle();
        }

        void resized() override { list.setBounds (getLocalBounds()); }

    private:
        // Declared before the list that points to it, so the pages are destroyed after the list.
        XNamedContainer pages;
        XPageSelectionDisplay list;
    };

    const ScreenshotRegistration systemTree ("editors_library_system", [] { return libraryIn (1); });
    // Same context as the picture above, with edition 0 in place of the default 1.
    const ScreenshotRegistration systemTreeMaker ("editors_library_system_maker_edition", [] { return libraryIn (1, 0); });
    const ScreenshotRegistration dspTree ("editors_library_dsp", [] { return libraryIn (2); });
    const ScreenshotRegistration controlLogicTree ("editors_library_control_logic", [] { return libraryIn (3); });
    const ScreenshotRegistration panelTree ("editors_library_panel_controls", [] { return libraryIn (4); });
    const ScreenshotRegistration presetsTree ("editors_library_presets", [] { return std::make_unique<PresetsPicture>(); });
    // The tree of context 2 again, narrowed by typing "eq" into its search box.
    const ScreenshotRegistration search ("editors_library_search", [] { return libraryIn (2, 1, "eq"); });
    const ScreenshotRegistration panel ("editors_library_panel", [] { return std::make_unique<LibraryPanelPicture> (0); });
    const ScreenshotRegistration panelOnline ("editors_library_panel_online", [] { return std::make_unique<LibraryPanelPicture> (1); });
    const ScreenshotRegistration pageList ("editors_page_list", [] { return std::make_unique<PageListPicture> (false); });
    const ScreenshotRegistration pageListCollapsed ("editors_page_list_collapsed", [] { return std::make_unique<PageListPicture> (true); });
}
