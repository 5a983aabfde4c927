/*
 * Runs a panel at the window's side that can be dragged to a new width, folded to a strip and
 * covered by a notice while online. The constructor builds the parts for both states once; later
 * changes only switch visibility or attach and detach the notice. The arrow buttons and the strip
 * all go through XsetCollapsed(), which switches the parts and then notifies, but the new width
 * has to come from outside. resized() places the parts of both states alike.
 */
#include "gui/editors/XCollapsibleSideColumn.h"

#include "gui/editors/XArrowButtonImage.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int onlineNoticeRow = 274;    // "Under ONLINE mode\nSelection Not Available"

    constexpr int titleHeight = 20;
    constexpr int arrowSize = 20;
    constexpr int borderWidth = 3;
    // Far larger than a column, so JUCE's constrainer keeps all four edges inside the parent
    // instead of letting part of the column slide out.
    constexpr int wholeInsideParent = 0x0fffffff;

    const juce::Colour titleBackground { 0xff828282 };
    const juce::Colour titleText { 0xffd2d2d2 };
    // Black at 0.6 over the columns' own background, made opaque: the fields
    // below the notice cannot be used and must not show through its text.
    const juce::Colour noticeBackground = juce::Colour (0xffbfc6cd).interpolatedWith (juce::Colours::black, 0.6f);
}

XCollapsibleSideColumn::XCollapsibleSideColumn (const Look& columnLook)
    : look (columnLook)
{
    const bool onLeft = look.side == Side::left;

    // These limits act on drags of the border. A width set through setBounds() is not checked
    // against them, so a collapsed column can be narrower than 100 pixels.
    constrainer.setMinimumWidth (minimumWidth);
    constrainer.setMaximumWidth (maximumWidth);
    constrainer.setMinimumOnscreenAmounts (wholeInsideParent, wholeInsideParent, wholeInsideParent, wholeInsideParent);
    border.setBorderThickness (onLeft ? juce::BorderSize<int> { 0, 0, 0, borderWidth }
                                      : juce::BorderSize<int> { 0, borderWidth, 0, 0 });
    addAndMakeVisible (border);

    onlineNotice.setText (XUtility::XgetGUIText (onlineNoticeRow), juce::dontSendNotification);
    onlineNotice.setColour (juce::Label::backgroundColourId, noticeBackground);
    onlineNotice.setColour (juce::Label::textColourId, titleText);
    onlineNotice.setJustificationType (juce::Justification::centred);
    onlineNotice.setFont (18.0f);

    // The collapse arrow points towards the window's edge.
    XArrowButtonImage::apply (collapseButton, onLeft ? XArrowButtonImage::leftArrow : XArrowButtonImage::rightArrow);
    XArrowButtonImage::apply (expandButton, onLeft ? XArrowButtonImage::rightArrow : XArrowButtonImage::leftArrow);
    collapseButton.addListener (this);
    expandButton.addListener (this);
    addAndMakeVisible (collapseButton);
    addChildComponent (expandButton);

    rotatedTitle.XsetText (XUtility::XgetGUIText (look.titleRow));
    rotatedTitle.XsetColours (titleBackground, titleText);
    rotatedTitle.XsetFontHeight (look.rotatedTitleFontHeight);
    rotatedTitle.XsetOrientation (1, 0);
    addChildComponent (rotatedTitle);

    // Transparent and added after the rotated title, so it lies in front and takes the clicks
    // while the title shows through.
    collapsedStrip.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    collapsedStrip.XaddListener (this);
    addChildComponent (collapsedStrip);

    title.setText (XUtility::XgetGUIText (look.titleRow), juce::dontSendNotification);
    title.setColour (juce::Label::backgroundColourId, titleBackground);
    title.setColour (juce::Label::textColourId, titleText);
    title.setJustificationType (juce::Justification::centred);
    title.setFont (18.0f);
    title.setTooltip (XUtility::XgetHintText (look.titleHintRow));
    addAndMakeVisible (title);
}

XCollapsibleSideColumn::~XCollapsibleSideColumn() = default;

void XCollapsibleSideColumn::XaddResizeListener (XTopLevelPanelResizeListener* listener)
{
    if (listener != nullptr)
        resizeListeners.addIfNotAlreadyThere (listener);
}

void XCollapsibleSideColumn::XsetCollapsed (bool shouldBeCollapsed)
{
    if (shouldBeCollapsed == collapsed)
        return;

    // Stored before the listeners run, so one that asks XisCollapsed() gets the new state.
    collapsed = shouldBeCollapsed;
    collapseButton.setVisible (! collapsed);
    expandButton.setVisible (collapsed);
    rotatedTitle.setVisible (collapsed);
    collapsedStrip.setVisible (collapsed);
    onlineNotice.setVisible (! collapsed && onlineMode == 1);
    xnotifyResized();
}

void XCollapsibleSideColumn::XsetOnlineMode (int mode)
{
    onlineMode = mode;

    if (mode == 0 && onlineNotice.getParentComponent() == this)
        removeChildComponent (&onlineNotice);

    // Attached only when needed, which puts it in front of the children added so far.
    if (mode == 1 && onlineNotice.getParentComponent() != this)
        addChildComponent (onlineNotice);

    // A detached notice stays off screen whatever this flag says, so mode 0 needs no case of its
    // own.
    onlineNotice.setVisible (! collapsed);
}

//==============================================================================
void XCollapsibleSideColumn::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const bool onLeft = look.side == Side::left;
    // With w = 200, a left column has its title from x 0 to 180 and the arrow from 180 to 200; a
    // right column has the arrow from 0 to 20 and the title from 20 to 200.
    const int arrowX = onLeft ? w - arrowSize : 0;

    // The area spans the full width, border pixels included, and its height is negative while the
    // column is lower than 20 pixels.
    layOutContent ({ 0, titleHeight, w, h - titleHeight });
    border.setBounds (getLocalBounds());
    onlineNotice.setBounds (0, titleHeight, w - borderWidth, h - titleHeight);
    collapseButton.setBounds (arrowX, 0, arrowSize, arrowSize);
    expandButton.setBounds (arrowX, 0, arrowSize, arrowSize);
    // Turned a quarter, the title fills the strip below the arrows.
    rotatedTitle.setBounds (-arrowSize, 0, h - arrowSize, onLeft ? w : arrowSize);
    collapsedStrip.setBounds (0, titleHeight, w, h - titleHeight);
    title.setBounds (onLeft ? 0 : arrowSize, 0, w - arrowSize, titleHeight);
    xnotifyResized();
}

void XCollapsibleSideColumn::buttonClicked (juce::Button* button)
{
    if (button == &collapseButton)
        XsetCollapsed (true);
    else if (button == &expandButton)
        XsetCollapsed (false);
}

void XCollapsibleSideColumn::XclickableLabelClicked (const juce::MouseEvent&)
{
    XsetCollapsed (false);
}

void XCollapsibleSideColumn::xnotifyResized()
{
    // Counting down, a listener added during a callback lands behind the index and waits for the
    // next round. The second test keeps getUnchecked() within bounds should the array get shorter
    // meanwhile.
    for (int i = resizeListeners.size(); --i >= 0;)
        if (i < resizeListeners.size())
            resizeListeners.getUnchecked (i)->XtopLevelPanelResized (look.resizeReason);
}
