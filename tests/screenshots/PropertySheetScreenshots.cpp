/*
 * Builds pictures of the property sheet on its own, in basic and advanced view, and of the
 * property panel in its normal, online and collapsed forms. A sample object supplies a value for
 * every catalogue row, chosen by the kind of the row, and adds choices where the catalogue has no
 * fixed list. Both picture classes hold such an object and show it in the sheet. They change
 * global state, the view setting or the single panel instance, and undo that in their destructors.
 */
#include "ScreenshotRegistry.h"
#include "foundation/XSystemSettings.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "model/XComponent.h"

namespace
{
    /** An object that supplies every property of the sheet with a value of its row's kind. */
    class EveryPropertyObject final : public XComponent
    {
    public:
        // Gives every row a value first, then adds choices to rows that need them. The choices
        // have to contain what valueOf() returned, or the row would show a value outside its own
        // list.
        bool XfillPropertyList (XObjectPropertyTable& table, bool, bool) override
        {
            for (int p = 0; p < XPropertyCatalogue::numProperties; ++p)
                table.XsetPropertyValue (p, false, valueOf (p));

            // valueOf() answers "Option B" or 2 for such rows, and both name the second choice
            // here.
            for (int p : { 27, 112, 161 })
                table.XgetEntry (p)->XmergeChoices ({ "Option A", "Option B" }, { 1, 2 });

            // These 24 rows are the range that valueOf() treats apart, so "Analog In x4" has to
            // stay in this list.
            for (int p = 113; p <= 136; ++p)
                table.XgetEntry (p)->XmergeChoices ({ "Empty", "Analog In x4", "Analog Out x4" }, { 1, 2, 3 });

            for (int p : { 10, 11, 12, 43, 167, 180, 181, 182 })
                table.XgetEntry (p)->XmergeChoices ({ "1", "2", "4", "8" }, { 1, 2, 4, 8 });

            return true;
        }

        // Refuses every edit, so the sample values stay as they were filled in.
        bool XsetPropertyValue (int, const juce::var&) override   { return false; }

    private:
        static juce::var valueOf (int property)
        {
            // A row with a fixed list takes its first entry: the text for a text choice, the value
            // for any other kind. List number 0 means the row has none.
            if (const auto list = XPropertyCatalogue::get (property).fixedList; list != 0)
            {
                const auto& items = XPropertyCatalogue::getFixedList (list);

                if (XPropertyCatalogue::get (property).kind == XPropertyCatalogue::textChoice)
                    return items.texts[0];

                return items.values[0];
            }

            // Several samples are derived from the row number to tell rows apart: row 12 as a
            // number shows 120, even rows are ticked, and a usage bar in row 15 gets 105 % 100 =
            // 5, so it stays within 0 to 99.
            switch (XPropertyCatalogue::get (property).kind)
            {
                case XPropertyCatalogue::int32Number:    return property * 10;
                case XPropertyCatalogue::colour:         return "SteelBlue";
                case XPropertyCatalogue::numberChoice:   return 2;
                case XPropertyCatalogue::textChoice:     return property >= 113 && property <= 136 ? "Analog In x4" : "Option B";
                case XPropertyCatalogue::booleanChoice:
                case XPropertyCatalogue::checkBox:       return property % 2 == 0;
                case XPropertyCatalogue::file:           return "background.png";
                case XPropertyCatalogue::actionButton:   return "Open...";
                case XPropertyCatalogue::actionList:     return juce::Array<juce::var> { "Gain", "Mute", "Polarity" };
                case XPropertyCatalogue::usageBar:       return (double) (property * 7 % 100);
                default:                                 return "Text " + juce::String (property);
            }
        }
    };

    /** The sheet showing every property, in one view, drawn whole. */
    class SheetPicture final : public juce::Component
    {
    public:
        explicit SheetPicture (bool advanced) : view (chooseView (advanced))
        {
            addAndMakeVisible (sheet);
            sheet.XshowObjectProperties (nullptr, &object, true, true);
            // A height of 100000 leaves room for all rows. The picture then takes the size the
            // sheet reports, not the figures asked for here.
            sheet.XsetSheetSize (300, 100000);
            setSize (sheet.getWidth(), sheet.getHeight());
        }

        // Puts the global setting back to the basic view, so that an advanced picture does not
        // affect later ones.
        ~SheetPicture() override   { XSystemSettings::XgetSystemSettings().advancedProperties = false; }

    private:
        /** The sheet colours its view buttons when it is made, so the view is chosen first. */
        static bool chooseView (bool advanced)
        {
            XSystemSettings::XgetSystemSettings().advancedProperties = advanced;
            return advanced;
        }

        // Has to stay ahead of the sheet: members are built in declaration order, and initialising
        // this one sets the global option.
        bool view;
        EveryPropertyObject object;
        XObjectPropertyDisplay sheet;
    };

    /** The property panel, kept as the one instance while shown. */
    class PanelPicture final : public juce::Component
    {
    public:
        // The size is set last because it triggers resized(), which then gives the panel its
        // bounds.
        PanelPicture (bool collapsed, int onlineMode, int width)
        {
            auto& panel = XObjectPropertyPanel::XgetInstance();
            panel.getSheet().XshowObjectProperties (nullptr, &object, true, true);
            panel.XsetOnlineMode (onlineMode);
            panel.XsetCollapsed (collapsed);
            addAndMakeVisible (panel);
            setSize (width, 520);
        }

        ~PanelPicture() override
        {
            // The panel is not a member, so it is detached and deleted here. This runs before the
            // sample object it shows is destroyed, and the next picture gets a fresh instance.
            removeChildComponent (&XObjectPropertyPanel::XgetInstance());
            XObjectPropertyPanel::XdeleteInstance();
        }

        void resized() override { XObjectPropertyPanel::XgetInstance().setBounds (getLocalBounds()); }

    private:
        EveryPropertyObject object;
    };

    const ScreenshotRegistration advancedSheet ("editors_property_sheet_advanced",
                                                [] { return std::make_unique<SheetPicture> (true); });
    const ScreenshotRegistration basicSheet ("editors_property_sheet_basic",
                                             [] { return std::make_unique<SheetPicture> (false); });
    const ScreenshotRegistration panel ("editors_property_panel",
                                        [] { return std::make_unique<PanelPicture> (false, 0, 260); });
    const ScreenshotRegistration panelOnline ("editors_property_panel_online",
                                              [] { return std::make_unique<PanelPicture> (false, 1, 260); });
    // A collapsed panel is pictured only 20 pixels wide, against 260 for the open ones.
    const ScreenshotRegistration panelCollapsed ("editors_property_panel_collapsed",
                                                 [] { return std::make_unique<PanelPicture> (true, 0, 20); });
}
