#pragma once

#include "gui/widgets/XTreeItemListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    A group row of the system's trees, at one of four levels (0 the top)
    that share a text colour and a font factor per level: 0.9, 0.8, 0.8 and
    0.7 of the row height, times the current font-size scale. Rows are 18
    pixels high, as wide as the tree, and never highlighted.

    Once XsetAcceptsDrops was called, a branch takes dropped tree branches
    (XDragAndDropData of kind 10 carrying an object) and tells its listeners
    where they landed; other drags it refuses before looking at their object.

    The tree owns its items; listeners are not owned and are called from the
    last added to the first. Message thread only.
*/
class XTreeBranchItem : public juce::TreeViewItem
{
public:
    static constexpr int numLevels = 4;

    XTreeBranchItem();

    void XsetText (const juce::String& newText)  { text = newText; }
    const juce::String& XgetText() const noexcept { return text; }

    /** A number the owner keeps with the branch. */
    void XsetTag (int newTag) noexcept           { tag = newTag; }
    int XgetTag() const noexcept                 { return tag; }

    /** 0-3; another level is logged and changes nothing. */
    void XsetLevel (int newLevel);

    /** From now on the branch takes dropped tree branches; there is no way back. */
    void XsetAcceptsDrops() noexcept             { acceptsDrops = true; }

    /** Adds a listener; null and one already added are ignored. */
    void XaddListener (XTreeItemListener* listener);

    /** The text colour of every branch of a level (0-3), from its next paint
        on; another level is logged and changes nothing. All start black. */
    static void XsetTextColour (unsigned int level, juce::Colour colour);

    //==============================================================================
    bool mightContainSubItems() override  { return true; }
    int getItemWidth() const override     { return -1; }
    int getItemHeight() const override    { return 18; }
    void paintItem (juce::Graphics&, int width, int height) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

private:
    static inline std::array<juce::Colour, numLevels> levelColours { juce::Colour (0xff000000), juce::Colour (0xff000000),
                                                                     juce::Colour (0xff000000), juce::Colour (0xff000000) };
    static constexpr std::array<float, numLevels> levelFontFactors { 0.9f, 0.8f, 0.8f, 0.7f };

    juce::String text;
    int tag = 0;
    int level = 0;
    bool acceptsDrops = false;
    juce::Array<XTreeItemListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTreeBranchItem)
};
