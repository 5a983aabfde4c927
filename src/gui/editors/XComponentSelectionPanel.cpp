#include "gui/editors/XComponentSelectionPanel.h"

#include "gui/editors/XArrowButtonImage.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int titleRow = 238;           // "Component Library"
    constexpr int onlineNoticeRow = 274;    // "Under ONLINE mode\nSelection Not Available"
    constexpr int titleHintRow = 171;

    const juce::Colour titleBackground { 0xff828282 };
    const juce::Colour titleText { 0xffd2d2d2 };
    constexpr int titleHeight = 20;
    constexpr int arrowSize = 20;
    constexpr int borderWidth = 3;
    constexpr int wholeInsideParent = 0x0fffffff;
}

std::unique_ptr<XComponentSelectionPanel>& XComponentSelectionPanel::instance()
{
    static std::unique_ptr<XComponentSelectionPanel> panel;
    return panel;
}

XComponentSelectionPanel& XComponentSelectionPanel::XgetInstance()
{
    auto& panel = instance();

    if (panel == nullptr)
        panel.reset (new XComponentSelectionPanel());

    return *panel;
}

void XComponentSelectionPanel::XdeleteInstance()
{
    auto& panel = instance();

    if (panel == nullptr)
        return;

    panel->display.XsaveTreeOpenStates();
    panel.reset();
}

XComponentSelectionPanel::XComponentSelectionPanel()
{
    addAndMakeVisible (display);

    constrainer.setMinimumWidth (minimumWidth);
    constrainer.setMaximumWidth (maximumWidth);
    constrainer.setMinimumOnscreenAmounts (wholeInsideParent, wholeInsideParent, wholeInsideParent, wholeInsideParent);
    border.setBorderThickness ({ 0, 0, 0, borderWidth });
    addAndMakeVisible (border);

    onlineNotice.setText (XUtility::XgetGUIText (onlineNoticeRow), juce::dontSendNotification);
    onlineNotice.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.6f));
    onlineNotice.setColour (juce::Label::textColourId, titleText);
    onlineNotice.setJustificationType (juce::Justification::centred);
    onlineNotice.setFont (18.0f);

    XArrowButtonImage::apply (collapseButton, XArrowButtonImage::leftArrow);
    XArrowButtonImage::apply (expandButton, XArrowButtonImage::rightArrow);
    collapseButton.addListener (this);
    expandButton.addListener (this);
    addAndMakeVisible (collapseButton);
    addChildComponent (expandButton);

    rotatedTitle.XsetText (XUtility::XgetGUIText (titleRow));
    rotatedTitle.XsetColours (titleBackground, titleText);
    rotatedTitle.XsetFontHeight (18.0f);
    rotatedTitle.XsetOrientation (1, 0);
    addChildComponent (rotatedTitle);

    collapsedStrip.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    collapsedStrip.XaddListener (this);
    addChildComponent (collapsedStrip);

    title.setText (XUtility::XgetGUIText (titleRow), juce::dontSendNotification);
    title.setColour (juce::Label::backgroundColourId, titleBackground);
    title.setColour (juce::Label::textColourId, titleText);
    title.setJustificationType (juce::Justification::centred);
    title.setFont (18.0f);
    title.setTooltip (XUtility::XgetHintText (titleHintRow));
    addAndMakeVisible (title);
}

XComponentSelectionPanel::~XComponentSelectionPanel() = default;

void XComponentSelectionPanel::XaddResizeListener (XTopLevelPanelResizeListener* listener)
{
    if (listener != nullptr)
        resizeListeners.addIfNotAlreadyThere (listener);
}

void XComponentSelectionPanel::XsetCollapsed (bool shouldBeCollapsed)
{
    if (shouldBeCollapsed == collapsed)
        return;

    collapsed = shouldBeCollapsed;
    collapseButton.setVisible (! collapsed);
    expandButton.setVisible (collapsed);
    rotatedTitle.setVisible (collapsed);
    collapsedStrip.setVisible (collapsed);
    onlineNotice.setVisible (! collapsed && onlineMode == 1);
    xnotifyResized();
}

void XComponentSelectionPanel::XsetOnlineMode (int mode)
{
    onlineMode = mode;

    if (mode == 0 && onlineNotice.getParentComponent() == this)
        removeChildComponent (&onlineNotice);

    if (mode == 1 && onlineNotice.getParentComponent() != this)
        addChildComponent (onlineNotice);

    onlineNotice.setVisible (! collapsed);
    display.XsetOnlineMode (mode);
}

//==============================================================================
void XComponentSelectionPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    display.setBounds (0, titleHeight, w, h - titleHeight);
    border.setBounds (getLocalBounds());
    onlineNotice.setBounds (0, titleHeight, w - borderWidth, h - titleHeight);
    collapseButton.setBounds (w - arrowSize, 0, arrowSize, arrowSize);
    expandButton.setBounds (w - arrowSize, 0, arrowSize, arrowSize);
    // Turned a quarter, the title fills the strip below the arrows.
    rotatedTitle.setBounds (-arrowSize, 0, h - arrowSize, w);
    collapsedStrip.setBounds (0, titleHeight, w, h - titleHeight);
    title.setBounds (0, 0, w - arrowSize, titleHeight);
    xnotifyResized();
}

void XComponentSelectionPanel::buttonClicked (juce::Button* button)
{
    if (button == &collapseButton)
        XsetCollapsed (true);
    else if (button == &expandButton)
        XsetCollapsed (false);
}

void XComponentSelectionPanel::XclickableLabelClicked (const juce::MouseEvent&)
{
    XsetCollapsed (false);
}

void XComponentSelectionPanel::xnotifyResized()
{
    for (int i = resizeListeners.size(); --i >= 0;)
        if (i < resizeListeners.size())
            resizeListeners.getUnchecked (i)->XtopLevelPanelResized (resizeReason);
}
