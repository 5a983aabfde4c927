/*
 * Builds one sheet of library controls from their definition IDs and lays it out like running
 * text. For each kind it creates a control model, binds it to a shipped parameter in the second
 * pass, creates the matching widget through the class registry and puts the widget into operating
 * mode. The sheet owns the widgets, while a web page container owns the models they show. Captions
 * are gathered during layout and drawn later in paint().
 */
#include "ScreenshotOperatingDisplay.h"
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include "containers/XContainerClasses.h"
#include "containers/XControlPanelWebContainer.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XControlWidgetClasses.h"
#include "gui/views/XGUIControlComponent.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XModelClasses.h"
#include "panels/XControlBaseComponent.h"
#include "panels/XPanelClasses.h"

namespace
{
    /** A library control kind, and the shipped parameter a bound one shows. */
    struct Kind
    {
        int definition;
        const char* caption;
        // Null means that the kind has nothing to bind to, so it stays unbound in the second pass
        // too, as "Update Preset" does.
        const char* module;
        int parameter;
    };

    const Kind kinds[] = {
        { 112000, "Round Dial", "Trim___0", 0 },          { 112009, "Text Dial", "Trim___0", 0 },
        { 112021, "Compact Dial", "Trim___0", 0 },        { 112013, "Up/Down", "Trim___0", 0 },
        { 112014, "Up/Down Scale", "Trim___0", 0 },       { 112011, "Option Box", "Router_0", 0 },
        { 112001, "Vertical Slider", "Trim___0", 0 },     { 112002, "Horizontal Slider", "Trim___0", 0 },
        { 112017, "Push", "Trim___0", 1 },                { 112020, "Round Push", "Trim___0", 1 },
        { 112005, "Toggle", "Trim___0", 1 },              { 112019, "Colour Toggle", "Trim___0", 1 },
        { 112018, "Round Toggle", "Trim___0", 1 },        { 112003, "Vertical Meter", "Level__0", 0 },
        { 112004, "Horizontal Meter", "Level__0", 0 },    { 112007, "Vertical Peak", "Level__0", 0 },
        { 112008, "Horizontal Peak", "Level__0", 0 },     { 112006, "LED", "Level__0", 0 },
        { 112012, "Preset", "Router_0", 0 },              { 112015, "Update Preset", nullptr, 0 },
    };

    void registerClassesOnce()
    {
        // A function-local static is initialised once, so the registrations run the first time a
        // sheet is made and are skipped after that.
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterCanvasClasses();
            XregisterPanelClasses();
            XregisterControlWidgetClasses();
            return true;
        }();
        juce::ignoreUnused (registered);
    }

    /**
        Every control kind of the component library at the smallest size its
        widget takes, operated: the top rows as dropped from the library (not
        bound), the bottom rows bound to a shipped parameter. Each draws
        whole: its thumbs, arrows and value inside it.
    */
    class SmallestControlSheet final : public juce::Component
    {
    public:
        SmallestControlSheet()
        {
            registerClassesOnce();
            XGUIStyle::XbuildSharedResources();
            // The width must be set before the layout, which wraps against it. The height is
            // provisional and is replaced at the end of the constructor.
            setSize (1040, 260);
            page = createObjectAs<XControlPanelWebContainer> (130015);

            int x = 10, y = 10, rowHeight = 0;

            for (int bound = 0; bound < 2; ++bound)
            {
                for (const auto& kind : kinds)
                {
                    auto* widget = add (kind, bound == 1);

                    // A kind that could not be created is left out and takes up no space.
                    if (widget == nullptr)
                        continue;

                    // A column is at least 96 wide so that the caption fits under a small widget.
                    // With columns of 96 the step is 108: the ninth starts at 874 and ends at 970,
                    // while a tenth would end at 1078, past the limit of 1030, and so wraps.
                    if (x + juce::jmax (widget->getWidth(), 96) > getWidth() - 10)
                    {
                        x = 10;
                        // The 24 pixels hold the caption, which starts 2 below the widget and is
                        // 14 high, and leave 8 before the next row.
                        y += rowHeight + 24;
                        rowHeight = 0;
                    }

                    const int column = juce::jmax (widget->getWidth(), 96);
                    widget->setTopLeftPosition (x, y);
                    captions.push_back ({ kind.caption, { x, y + widget->getHeight() + 2, column, 14 } });
                    x += column + 12;
                    rowHeight = juce::jmax (rowHeight, widget->getHeight());
                }

                // The second pass starts on a fresh row with a wider gap, so bound and unbound
                // controls do not share one.
                x = 10;
                y += rowHeight + 34;
                rowHeight = 0;
            }

            setSize (getWidth(), y);
        }

        ~SmallestControlSheet() override
        {
            // Widgets go first because they point to models that the page owns; the shared
            // resources go last because the widgets draw with them.
            widgets.clear();
            page.reset();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (11.0f);

            for (const auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::topLeft);
        }

    private:
        // Creates the control and its widget and returns the widget, or null if either is missing
        // or of another type. On an early return the unique pointers destroy what was made. The
        // caller gets a borrowed pointer, since the widgets array is the owner.
        XGUIControlComponent* add (const Kind& kind, bool bound)
        {
            auto created = XBaseObject::XcreateObject (kind.definition, page.get());
            auto* control = dynamic_cast<XControlBaseComponent*> (created.get());

            if (control == nullptr)
                return nullptr;

            control->takeKindFromDefinition();
            // A size no widget is meant to keep: asking for 1 by 1 is what brings out the smallest
            // size. The layout reads the resulting size from the widget, not from here.
            control->setSize (1, 1);

            if (bound && kind.module != nullptr)
            {
                auto id = std::make_unique<XDSPTavrinParameterID>();
                id->XsetModuleName (kind.module);
                id->XsetParamID ((juce::uint8) kind.parameter);
                id->XsetModType (3);
                id->XgetUniqueKey();
                // XupdateDSPParameterCache() takes a reference to a base unique_ptr, which a
                // derived one cannot bind to, so ownership is moved into a base pointer first.
                std::unique_ptr<XDSPParameterID> held (id.release());
                control->XupdateDSPParameterCache (held);
            }

            // The control names its own widget class, and is passed along as the context that the
            // widget is built on.
            auto made = XBaseObject::XcreateObject (control->XgetGUITypeID(), &display, control);
            auto* widget = dynamic_cast<XGUIControlComponent*> (made.get());

            if (widget == nullptr)
                return nullptr;

            // Ownership moves from the unique_ptr to the array. It is released after the cast has
            // succeeded, so a failed cast still frees the object.
            made.release();
            widgets.add (widget);
            // The page takes the control over here; the raw control pointer stays in use below
            // because the page keeps the object alive.
            page->XaddChild (std::move (created));
            widget->XsetParentObject (&display);
            widget->XobjectInitialize();
            widget->XsetOperatingMode (1, 1);
            addAndMakeVisible (widget);
            widget->XrefreshFromDataModel();
            // Reports the control as available, since no device is there to do it.
            widget->XcontrolStatusChanged (control, true);
            return widget;
        }

        // Declared first, so the definitions are in place before the constructor body creates
        // controls from them and are removed after the other members.
        XScopedShippedDefinitions definitions;
        OperatingDisplay display { *this };
        std::unique_ptr<XControlPanelWebContainer> page;
        juce::OwnedArray<XGUIControlComponent> widgets;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    const ScreenshotRegistration smallestControls ("views_control_kinds_at_smallest_size",
                                                   [] { return std::make_unique<SmallestControlSheet>(); });
}
