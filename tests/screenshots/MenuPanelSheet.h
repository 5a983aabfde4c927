#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    Popup menus drawn as the look-and-feel draws their items, for menus that
    cannot be shown in a picture: each menu is a captioned panel, and each of
    its submenus a further panel to its right, captioned with the path of
    titles that leads to it. A panel is as wide as its widest item, and at
    least the given width, as a shown menu is. Panels fill rows of the
    sheet's width.
*/
class MenuPanelSheet : public juce::Component
{
public:
    explicit MenuPanelSheet (int panelWidthToUse, int sheetWidthToUse)
        : panelWidth (panelWidthToUse), sheetWidth (sheetWidthToUse) {}

    /** Adds the menu, then its submenus, and sizes the sheet to hold them. */
    void addMenu (const juce::String& caption, const juce::PopupMenu& menu)
    {
        Panel panel { caption, {}, 4, panelWidth };

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            panel.items.push_back (it.getItem());
            int itemWidth = 0, itemHeightIgnored = 0;
            getLookAndFeel().getIdealPopupMenuItemSize (it.getItem().text, it.getItem().isSeparator, -1, itemWidth,
                                                        itemHeightIgnored);
            panel.width = juce::jmax (panel.width, itemWidth + 40);
        }

        // As the shown menu does, a separator at the end is left out.
        if (! panel.items.empty() && panel.items.back().isSeparator)
            panel.items.pop_back();

        for (const auto& item : panel.items)
            panel.height += item.isSeparator ? separatorHeight : itemHeight;

        panels.push_back (panel);

        for (const auto& item : panel.items)
            if (item.subMenu != nullptr)
                addMenu (caption + " > " + item.text, *item.subMenu);

        layOut();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xffd8dde2));
        auto& lf = getLookAndFeel();

        for (const auto& panel : panels)
        {
            g.setColour (juce::Colours::black);
            g.setFont (12.0f);
            g.drawFittedText (panel.caption, panel.x, panel.y, panel.width, captionHeight - 4, juce::Justification::bottomLeft, 2);

            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (panel.x, panel.y + captionHeight);
            g.reduceClipRegion (0, 0, panel.width, panel.height);
            lf.drawPopupMenuBackground (g, panel.width, panel.height);
            int y = 2;

            for (const auto& item : panel.items)
            {
                const int h = item.isSeparator ? separatorHeight : itemHeight;
                lf.drawPopupMenuItem (g, { 0, y, panel.width, h }, item.isSeparator, item.isEnabled, false, item.isTicked,
                                      item.subMenu != nullptr, item.text, {}, nullptr, nullptr);
                y += h;
            }
        }
    }

private:
    struct Panel
    {
        juce::String caption;
        std::vector<juce::PopupMenu::Item> items;
        int height = 4;
        int width = 0;
        int x = 0, y = 0;
    };

    void layOut()
    {
        int x = gap, y = gap, rowHeight = 0;

        for (auto& panel : panels)
        {
            if (x + panel.width + gap > sheetWidth && x > gap)
            {
                x = gap;
                y += rowHeight + gap;
                rowHeight = 0;
            }

            panel.x = x;
            panel.y = y;
            rowHeight = juce::jmax (rowHeight, captionHeight + panel.height);
            x += panel.width + gap;
        }

        setSize (sheetWidth, y + rowHeight + gap);
    }

    static constexpr int itemHeight = 22, separatorHeight = 8, captionHeight = 34, gap = 10;

    const int panelWidth, sheetWidth;
    std::vector<Panel> panels;
};
