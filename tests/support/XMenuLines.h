#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>

/** A menu as lines: "id text", with " (off)" when disabled and " (ticked)"
    when ticked; "---" for a separator; "[text]" for a submenu, whose lines
    follow indented by two blanks. */
inline juce::StringArray describeMenu (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            lines.add (indent + "---");
        }
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + "[" + item.text + "]");
            lines.addArray (describeMenu (*item.subMenu, indent + "  "));
        }
        else
        {
            lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)")
                       + (item.isTicked ? " (ticked)" : ""));
        }
    }

    return lines;
}

namespace juce
{
    /** Failure messages show a menu or journal as its lines. */
    inline void PrintTo (const StringArray& lines, std::ostream* os)
    {
        *os << "{ " << lines.joinIntoString (" | ") << " }";
    }
}
