/*
 * Shows the Dante connections in four linked views: an overview on the left, the transmitters
 * along the top, the receivers down the side and the connection matrix where the two lists meet.
 * All four editors work on one shared detail container. The layout follows from three stored sizes
 * and the minimised flag: dragging a border resizes a window, whose callback stores the new size
 * and runs resized() again. Scrolling the matrix pulls the two lists along. The panel also lets
 * the user choose the network interface, and keeps that selector in step with what the Dante base
 * reports.
 */
#include "gui/editors/XDanteConnectionViewPanel.h"

#include "containers/XDanteConnectionDetailContainer.h"
#include "dante/XDanteBase.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XArrowButtonImage.h"
#include "gui/editors/XDanteDetailConnectionEditor.h"
#include "gui/editors/XDanteHorTransmitterEditor.h"
#include "gui/editors/XDanteOverviewEditor.h"
#include "gui/editors/XDanteVerReceiverEditor.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    // These rows are read through guiText and those on the next line through messageText. They
    // index two different tables, so a row must not be moved from one group to the other.
    constexpr int noDeviceRow = 189, overviewTitleRow = 180, transmitterTitleRow = 181, receiverTitleRow = 182;
    constexpr int captionRow = 420, switchQuestionRow = 421, switchQuestionEndRow = 422, switchedRow = 423;

    constexpr juce::uint32 hintColour = 0xFF808080;
    constexpr int titleStrip = 20, listTitleStrip = 15, gap = 15, buttonSize = 20, overviewTop = 30;
    constexpr int selectorWidth = 150, selectorHeight = 18, selectorRightRoom = 153, captionRoom = 160;
    constexpr int unlimited = 0x0FFFFFFF;
    constexpr float dividerThickness = 2.0f;

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    void setUpHint (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colour (hintColour));
        label.setFont (juce::Font (XLookAndFeel::fontHeightSmall));
    }

    // The thickness passed here matches the height the title gets in resized(): titleStrip for the
    // overview, listTitleStrip for the two lists. Change both together.
    void setUpTitle (XRotatableLabel& title, int row, bool turned, int thickness)
    {
        title.XsetText (guiText (row));
        title.XsetOrientation (turned ? 1 : 0, 0);
        title.XsetRowHeight (thickness);
        title.XsetFontHeight (XLookAndFeel::fontHeightSmall);
    }

    void setUpLimits (juce::ComponentBoundsConstrainer& limits, int minimumWidth, int minimumHeight,
                      int maximumWidth, int maximumHeight)
    {
        limits.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
        // With amounts larger than any window, the constrainer lets no part of the window be
        // dragged out of its parent.
        limits.setMinimumOnscreenAmounts (unlimited, unlimited, unlimited, unlimited);
    }

    /** Negative sizes, of a panel too small for its columns, become empty. */
    void place (juce::Component& component, int x, int y, int width, int height)
    {
        component.setBounds (x, y, juce::jmax (0, width), juce::jmax (0, height));
    }
}

//==============================================================================
XDanteConnectionViewPanel::XDanteConnectionViewPanel()
    : overviewTitle (juce::Colour (0xFF828282), juce::Colour (0xFFD2D2D2)),
      transmitterTitle (juce::Colour (0xFFA2A2A2), juce::Colour (0xFFE2E2E2)),
      receiverTitle (juce::Colour (0xFFA2A2A2), juce::Colour (0xFFE2E2E2))
{
    // Made first because each editor is given its address, and released last in the destructor for
    // the same reason.
    detailContainer = std::make_unique<XDanteConnectionDetailContainer>();
    overviewEditor = std::make_unique<XDanteOverviewEditor> (detailContainer.get());
    overviewEditor->XinstantiateContainerGUIComponent();
    overviewEditor->addLayoutListener (this);

    buildWindows();

    setUpHint (overviewHint, guiText (noDeviceRow));
    setUpHint (matrixHint, guiText (noDeviceRow));
    addAndMakeVisible (overviewHint);
    addAndMakeVisible (matrixHint);

    auto* registry = XPhysicalDeviceManager::XgetInstance();
    registry->XaddListener (this);
    registry->XaddRemovedListener (this);

    buildHeaderControls();
    // Registered after the header controls are built, so that an interface callback finds the
    // selector set up.
    XDanteBase::XgetInstance()->XaddCMMNetworkListener (this);
}

void XDanteConnectionViewPanel::buildWindows()
{
    const auto showIn = [this] (XScrollWindow& window, juce::Component& editor, bool scrollBars)
    {
        window.XaddListener (this);
        // The false leaves ownership with the unique_ptr members; the window only shows the
        // editor.
        window.setViewedComponent (&editor, false);

        // The two lists have no scroll bars of their own because XscrollWindowMoved positions them
        // from the matrix.
        if (! scrollBars)
            window.setScrollBarsShown (false, false);

        addAndMakeVisible (window);
    };

    showIn (overviewWindow, *overviewEditor, true);

    setUpTitle (transmitterTitle, transmitterTitleRow, false, listTitleStrip);
    addAndMakeVisible (transmitterTitle);
    transmitterEditor = std::make_unique<XDanteHorTransmitterEditor> (detailContainer.get());
    transmitterEditor->XinstantiateContainerGUIComponent();
    showIn (transmitterWindow, *transmitterEditor, false);

    setUpTitle (receiverTitle, receiverTitleRow, true, listTitleStrip);
    addAndMakeVisible (receiverTitle);
    receiverEditor = std::make_unique<XDanteVerReceiverEditor> (detailContainer.get());
    receiverEditor->XinstantiateContainerGUIComponent();
    showIn (receiverWindow, *receiverEditor, false);

    matrixEditor = std::make_unique<XDanteDetailConnectionEditor> (detailContainer.get());
    matrixEditor->XinstantiateContainerGUIComponent();
    showIn (matrixWindow, *matrixEditor, true);

    // Only the width can be dragged, between 50 and 600, because the border set below is 3 pixels
    // on the right edge and nothing elsewhere. The height range merely has to be wide enough not
    // to interfere.
    setUpLimits (receiverLimits, 50, 10, 600, 8192);
    receiverResizer = std::make_unique<juce::ResizableBorderComponent> (&receiverWindow, &receiverLimits);
    receiverResizer->setBorderThickness ({ 0, 0, 0, 3 });
    // The resizer covers the whole window but takes the mouse only on its border, so clicks inside
    // still reach the list. It has to be added after the window to lie above it.
    addAndMakeVisible (*receiverResizer);

    // The counterpart for the transmitter list: only the bottom edge can be dragged, so the height
    // varies from 50 to 600.
    setUpLimits (transmitterLimits, 10, 50, 8192, 600);
    transmitterResizer = std::make_unique<juce::ResizableBorderComponent> (&transmitterWindow, &transmitterLimits);
    transmitterResizer->setBorderThickness ({ 0, 0, 3, 0 });
    addAndMakeVisible (*transmitterResizer);
}

void XDanteConnectionViewPanel::buildHeaderControls()
{
    XArrowButtonImage::apply (minimiseButton, XArrowButtonImage::leftArrow);
    XArrowButtonImage::apply (resumeButton, XArrowButtonImage::rightArrow);
    minimiseButton.addListener (this);
    resumeButton.addListener (this);
    addAndMakeVisible (minimiseButton);
    // Added without being shown, like the overview title below, because the panel starts with the
    // overview open. XsetOverviewMinimised swaps the visibility of both sets.
    addChildComponent (resumeButton);

    setUpTitle (overviewTitle, overviewTitleRow, true, titleStrip);
    addChildComponent (overviewTitle);

    divider.setFill (juce::Colours::transparentBlack);
    divider.setStrokeFill (juce::Colour (hintColour));
    divider.setStrokeType (juce::PathStrokeType (dividerThickness));
    // The lines span the whole panel, so the divider lies over the other views and must let mouse
    // clicks through to them.
    divider.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (divider);

    interfaceSelector.addListener (this);
    addAndMakeVisible (interfaceSelector);

    setUpHint (interfaceCaption, messageText (captionRow));
    interfaceCaption.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (interfaceCaption);
}

XDanteConnectionViewPanel::~XDanteConnectionViewPanel()
{
    // Done before anything is released, so that no source can call into a panel that is half torn
    // down.
    leaveRegisteredSources();

    // The windows are members and outlive the editors, so each must let go of its editor before
    // that editor is deleted below.
    for (auto* window : { &overviewWindow, &transmitterWindow, &receiverWindow, &matrixWindow })
        window->setViewedComponent (nullptr, false);

    transmitterEditor.reset();
    receiverEditor.reset();
    matrixEditor.reset();
    overviewEditor.reset();
    detailContainer.reset();
    XMouseMoveEventFilter::XdeleteInstance();
}

void XDanteConnectionViewPanel::leaveRegisteredSources()
{
    // At shutdown these are gone already; a panel that goes first must not
    // leave its address behind in them.
    if (auto* dante = XDanteBase::getInstanceIfExists())
        dante->XremoveCMMNetworkListener (this);

    auto* registry = XPhysicalDeviceManager::getInstanceIfExists();

    if (registry == nullptr)
        return;

    registry->removeListener (this);

    // Each registered device is asked to forget the panel under both of its listener roles; a key
    // without a device is passed over.
    for (auto key : registry->XgetPhysicalDeviceKeys())
    {
        if (auto* device = registry->findDevice (key))
        {
            device->XremoveStatusListener (this);
            device->XremoveDanteStatusListener (this);
        }
    }
}

//==============================================================================
void XDanteConnectionViewPanel::resized()
{
    const int width = getWidth(), height = getHeight();
    const int overview = minimised ? minimisedWidth : overviewWidth;
    // The matrix and the transmitter list share this width, which is what the other columns leave.
    // In a panel 1000 wide with an overview of 200 and a receiver list of 150, it is 1000 - 200 -
    // 150 - 15 = 635, starting at matrixX = 365. It turns negative in a narrow panel, which
    // place() and the jmax calls below absorb.
    const int transmitterWidth = width - overview - receiverWidth - gap;
    const int receiverHeight = height - transmitterHeight - gap;
    const int matrixX = overview + receiverWidth + gap;
    // The top of the receiver list and the matrix lies below the header strip, the transmitter
    // title and the transmitter list. For a list height of 120 that is 120 + 20 + 15 = 155.
    const int listsY = transmitterHeight + titleStrip + listTitleStrip;

    layOutDivider (overview, width, height);

    place (overviewWindow, 0, overviewTop, overview, height - titleStrip);

    place (transmitterTitle, matrixX, titleStrip, transmitterWidth, listTitleStrip);
    place (transmitterWindow, matrixX, titleStrip + listTitleStrip, transmitterWidth, transmitterHeight);
    // The resizer must have exactly the bounds of its window, otherwise its border would not lie
    // on the window's edge.
    place (*transmitterResizer, matrixX, titleStrip + listTitleStrip, transmitterWidth, transmitterHeight);
    transmitterEditor->XcontainerSizeChanged (juce::jmax (0, transmitterWidth), transmitterHeight);

    // Turned a quarter: the strip at x = overview, from the top of the lists down.
    place (receiverTitle, -listsY, overview, receiverHeight, listTitleStrip);
    // The gap before the list holds its turned title; gap and listTitleStrip are both 15, so the
    // title fits exactly.
    place (receiverWindow, overview + gap, listsY, receiverWidth, receiverHeight);
    place (*receiverResizer, overview + gap, listsY, receiverWidth, receiverHeight);
    receiverEditor->XcontainerSizeChanged (receiverWidth, juce::jmax (0, receiverHeight));

    place (matrixWindow, matrixX, listsY, transmitterWidth, receiverHeight);
    // Fills the corner left of the transmitter list and above the receiver list. With a list
    // height of 120 it runs from 20 to 155, which is listsY.
    place (matrixHint, overview, titleStrip, receiverWidth + gap, transmitterHeight + gap);

    place (minimiseButton, overview - buttonSize, 0, buttonSize, buttonSize);
    place (resumeButton, 0, 0, buttonSize, buttonSize);
    place (overviewHint, 10, 2, overviewWidth - 10, overviewTop);
    place (interfaceSelector, width - selectorRightRoom, 0, selectorWidth, selectorHeight);
    // Starts at the matrix column and stops 160 short of the right edge. In the panel of width
    // 1000 it spans 365 to 840, leaving 7 pixels before the selector, which spans 847 to 997.
    place (interfaceCaption, width - transmitterWidth, 0, transmitterWidth - captionRoom, titleStrip);

    // Turned a quarter: the strip along the left edge, below the resume button.
    place (overviewTitle, -titleStrip, 0, height, titleStrip);

    // The header lists start again at their origin when sized; they follow the matrix.
    const auto matrixPosition = matrixWindow.getViewPosition();
    XscrollWindowMoved (&matrixWindow, matrixPosition.x, matrixPosition.y);
}

void XDanteConnectionViewPanel::layOutDivider (int overview, int width, int height)
{
    // These two positions repeat the formulas in resized() and must change with them, or the lines
    // no longer follow the windows.
    const int listsY = transmitterHeight + titleStrip + listTitleStrip;
    const int matrixX = overview + receiverWidth + gap;

    juce::Path path;
    // Each line is a sub-path of its own, so the strokes are not joined to one another.
    const auto line = [&path] (int x1, int y1, int x2, int y2)
    {
        path.startNewSubPath ((float) x1, (float) y1);
        path.lineTo ((float) x2, (float) y2);
    };

    // In order: the right edge of the overview, the bottom of the header strip, the top of the
    // receiver list as far as the matrix, and the left edge of the transmitter list.
    line (overview, 0, overview, height);
    line (overview, titleStrip, width, titleStrip);
    line (overview, listsY, matrixX, listsY);
    line (matrixX, titleStrip, matrixX, listsY);
    divider.setPath (path);
}

void XDanteConnectionViewPanel::XsetOverviewMinimised (bool shouldBeMinimised)
{
    if (shouldBeMinimised == minimised)
        return;

    // Must be set before resized(), which picks the overview's width by it. The stored
    // overviewWidth is left alone, so resuming brings back the width the user had.
    minimised = shouldBeMinimised;
    minimiseButton.setVisible (! minimised);
    resumeButton.setVisible (minimised);
    overviewTitle.setVisible (minimised);
    overviewHint.setVisible (! minimised);
    resized();
}

void XDanteConnectionViewPanel::buttonClicked (juce::Button* button)
{
    if (button == &minimiseButton)
        XsetOverviewMinimised (true);
    else if (button == &resumeButton)
        XsetOverviewMinimised (false);
}

//==============================================================================
void XDanteConnectionViewPanel::XscrollWindowMoved (XScrollWindow* window, int x, int y)
{
    // All four windows report here, but only the matrix leads. Ignoring the lists keeps the calls
    // below from setting off further moves.
    if (window != &matrixWindow)
        return;

    // Each list follows the matrix along one axis: the receivers vertically, the transmitters
    // horizontally.
    receiverWindow.setViewPosition (0, y);
    transmitterWindow.setViewPosition (x, 0);
}

void XDanteConnectionViewPanel::XscrollWindowResized (XScrollWindow* window)
{
    if (window == &overviewWindow)
    {
        // While minimised, the window has the minimised width, which must not overwrite the stored
        // one. The comparison also ends the cycle: resized() sets the window to the width just
        // stored, so a further report finds no difference.
        if (! minimised && window->getWidth() != overviewWidth)
        {
            overviewWidth = window->getWidth();
            resized();
        }
    }
    else if (window == &receiverWindow)
    {
        if (window->getWidth() != receiverWidth)
        {
            // Stored before resized(), which derives the receiver, transmitter and matrix columns
            // from it.
            receiverWidth = window->getWidth();
            receiverEditor->XcontainerSizeChanged (receiverWidth, window->getHeight());
            resized();
        }
    }
    else if (window == &transmitterWindow)
    {
        // Only the height is the user's choice here. The width follows from the panel, so a change
        // of width alone is ignored.
        if (window->getHeight() != transmitterHeight)
        {
            transmitterHeight = window->getHeight();
            transmitterEditor->XcontainerSizeChanged (window->getWidth(), transmitterHeight);
            resized();
        }
    }
}

//==============================================================================
void XDanteConnectionViewPanel::XdanteCMMInterfaceListChangedHandler (const juce::StringArray& interfaceNames)
{
    // Cleared without notification, as otherwise comboBoxChanged would take the refill for a
    // choice by the user.
    interfaceSelector.clear (juce::dontSendNotification);

    for (int i = 0; i < interfaceNames.size(); ++i)
        if (interfaceNames[i].isNotEmpty())
            interfaceSelector.addItem (interfaceNames[i], i + 1);
}

void XDanteConnectionViewPanel::XdanteCMMActiveInterfaceChangedHandler (const juce::String& interfaceName)
{
    for (int i = 0; i < interfaceSelector.getNumItems(); ++i)
    {
        if (interfaceSelector.getItemText (i) == interfaceName)
        {
            // Selected silently, so that showing the active interface does not ask the user
            // whether to switch to it. A name that is not listed leaves the selection as it is.
            interfaceSelector.setSelectedId (interfaceSelector.getItemId (i), juce::dontSendNotification);
            return;
        }
    }
}

void XDanteConnectionViewPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &interfaceSelector)
        return;

    // The index is -1 when nothing is selected; the name then stays empty, no question is asked
    // and the active interface is shown again.
    const int index = interfaceSelector.getSelectedItemIndex();
    const auto name = index >= 0 ? interfaceSelector.getItemText (index) : juce::String();
    auto* dante = XDanteBase::XgetInstance();

    if (name.isNotEmpty()
        && XshowQuestionYesNoBox (messageText (switchQuestionRow) + name + messageText (switchQuestionEndRow)))
    {
        // Empty names are not listed, so the item id, not the position, names the interface.
        dante->XsetConmonManagerInterface (interfaceSelector.getSelectedId() - 1);
        XshowInformationBox (messageText (switchedRow));
        return;
    }

    // The box already displays the new choice when the user declines, so it is put back to the
    // interface that is really active.
    XdanteCMMActiveInterfaceChangedHandler (dante->XgetConmonActiveInterfaceName());
}
