#include "gui/editors/XObjectPropertyPanel.h"

#include "gui/editors/XArrowButtonImage.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int titleRow = 239;           // "Object Property"
    constexpr int onlineNoticeRow = 274;    // "Under ONLINE mode\nSelection Not Available"
    constexpr int titleHintRow = 172;

    constexpr int titleHeight = 20;
    constexpr int arrowSize = 20;
    constexpr int borderWidth = 3;
    constexpr int wholeInsideParent = 0x0fffffff;

    const juce::Colour titleBackground { 0xff828282 };
    const juce::Colour titleText { 0xffd2d2d2 };
}

std::unique_ptr<XObjectPropertyPanel>& XObjectPropertyPanel::instance()
{
    static std::unique_ptr<XObjectPropertyPanel> panel;
    return panel;
}

XObjectPropertyPanel& XObjectPropertyPanel::XgetInstance()
{
    auto& panel = instance();

    if (panel == nullptr)
        panel.reset (new XObjectPropertyPanel());

    return *panel;
}

void XObjectPropertyPanel::XdeleteInstance()
{
    instance().reset();
}

XObjectPropertyPanel::XObjectPropertyPanel()
{
    scrollWindow.setViewedComponent (&sheet, false);
    addAndMakeVisible (scrollWindow);

    constrainer.setMinimumWidth (minimumWidth);
    constrainer.setMaximumWidth (maximumWidth);
    constrainer.setMinimumOnscreenAmounts (wholeInsideParent, wholeInsideParent, wholeInsideParent, wholeInsideParent);
    border.setBorderThickness ({ 0, borderWidth, 0, 0 });
    addAndMakeVisible (border);

    onlineNotice.setText (XUtility::XgetGUIText (onlineNoticeRow), juce::dontSendNotification);
    onlineNotice.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.6f));
    onlineNotice.setColour (juce::Label::textColourId, titleText);
    onlineNotice.setJustificationType (juce::Justification::centred);
    onlineNotice.setFont (18.0f);

    XArrowButtonImage::apply (collapseButton, XArrowButtonImage::rightArrow);
    XArrowButtonImage::apply (expandButton, XArrowButtonImage::leftArrow);
    collapseButton.addListener (this);
    expandButton.addListener (this);
    addAndMakeVisible (collapseButton);
    addChildComponent (expandButton);

    rotatedTitle.XsetText (XUtility::XgetGUIText (titleRow));
    rotatedTitle.XsetColours (titleBackground, titleText);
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

XObjectPropertyPanel::~XObjectPropertyPanel() = default;

void XObjectPropertyPanel::XaddResizeListener (XTopLevelPanelResizeListener* listener)
{
    if (listener != nullptr)
        resizeListeners.addIfNotAlreadyThere (listener);
}

void XObjectPropertyPanel::XsetCollapsed (bool shouldBeCollapsed)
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

void XObjectPropertyPanel::XsetOnlineMode (int mode)
{
    onlineMode = mode;

    if (mode == 0 && onlineNotice.getParentComponent() == this)
        removeChildComponent (&onlineNotice);

    if (mode == 1 && onlineNotice.getParentComponent() != this)
        addChildComponent (onlineNotice);

    onlineNotice.setVisible (! collapsed);
}

//==============================================================================
void XObjectPropertyPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    scrollWindow.setBounds (0, titleHeight, w, h - titleHeight);
    sheet.XsetSheetSize (juce::jmax (w, minimumSheetWidth), h);
    border.setBounds (getLocalBounds());
    onlineNotice.setBounds (0, titleHeight, w - borderWidth, h - titleHeight);
    collapseButton.setBounds (0, 0, arrowSize, arrowSize);
    expandButton.setBounds (0, 0, arrowSize, arrowSize);
    rotatedTitle.setBounds (-arrowSize, 0, h - arrowSize, arrowSize);
    collapsedStrip.setBounds (0, titleHeight, w, h - titleHeight);
    title.setBounds (arrowSize, 0, w - arrowSize, titleHeight);
    xnotifyResized();
}

void XObjectPropertyPanel::buttonClicked (juce::Button* button)
{
    if (button == &collapseButton)
        XsetCollapsed (true);
    else if (button == &expandButton)
        XsetCollapsed (false);
}

void XObjectPropertyPanel::XclickableLabelClicked (const juce::MouseEvent&)
{
    XsetCollapsed (false);
}

void XObjectPropertyPanel::xnotifyResized()
{
    for (int i = resizeListeners.size(); --i >= 0;)
        if (i < resizeListeners.size())
            resizeListeners.getUnchecked (i)->XtopLevelPanelResized (resizeReason);
}
