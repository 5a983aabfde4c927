#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The items of the menu's submenu with that title, as "id text" lines; empty
    when it has none. Header only. */
inline juce::StringArray XsubmenuItems (const juce::PopupMenu& menu, const juce::String& title)
{
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == title)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                items.add (juce::String (sub.getItem().itemID) + " " + sub.getItem().text);

    return items;
}
