/*
 * Shows one discovered device as a tile and keeps it in step with the device's live state. Status
 * calls from the physical device, or a reading of the model, fetch two bit words from the proxy's
 * identity; a word that differs from the last one applied adds or removes child icons, labels and
 * the progress bar, and resized() then places them. Name, address rows and online badge are not
 * children but are painted afresh from the proxy. Child components are made on first need and
 * kept, so taking one off the tile only cuts its parent link. Requests for the display go out
 * through the tile listeners.
 */
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XVersionAndClock.h"
#include "gui/views/NetworkTileTexts.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    constexpr int overlayTop = 18;   // below the name plate and the ON/OFF badge
    using namespace NetworkTileTexts;

    // The detail rows start here when there is no picture. Captions fill x 3 to 93 and values
    // start at 98, so a 5 pixel gap stays between the two columns.
    constexpr int namePlateBottom = 17;
    constexpr int detailRowHeight = 15;
    constexpr int numDetailRows = 5;
    constexpr int labelColumnWidth = 90;
    constexpr int valueColumnX = 98;
    // The values end inside the tile's rounded body (3 pixels in from each side).
    constexpr int valueColumnRightMargin = 6;

    const juce::Colour labelTextColour (0xFFD3D3D3);
    const juce::Colour overlayTextColour (0xFF00FF00);
    const juce::Colour badgeRed (0xFFFF0000);
    const juce::Colour onlineGreen (0xFF008000);
    // The monitoring status, in the yellow the Dante view writes it in.
    const juce::Colour statusColour (0xFFFFFF00);

    /** Nothing reported: every byte of the address is zero. */
    template <size_t size>
    bool isUnreported (const std::array<juce::uint8, size>& address)
    {
        // One non-zero byte is enough to count as reported, so an address that merely contains
        // zeros still passes.
        return std::all_of (address.begin(), address.end(), [] (juce::uint8 byte) { return byte == 0; });
    }

    // Bits count from 0 at the low end: a word of 5 has bits 0 and 2 set, and bit 11 stands for
    // 2048. The bit must lie within the width of an int.
    bool isBitSet (int word, int bit) noexcept       { return (word & (1 << bit)) != 0; }

    /** True when the address lies, under the mask, in the segment of one of the computer's addresses. */
    bool isInComputerSubnet (const juce::uint8* address, const juce::uint8* mask)
    {
        juce::StringArray localAddresses;
        XUtility::XgetLocalIPAddresses (localAddresses);

        for (const auto& text : localAddresses)
        {
            // Cleared for each address, so no bytes of the previous one linger. Text that does not
            // parse is skipped and does not end the search.
            juce::uint8 local[4] {};

            if (! XUtility::XparseIPAddress (text, local))
                continue;

            bool same = true;

            for (int i = 0; i < 4; ++i)
                same = same && (local[i] & mask[i]) == (address[i] & mask[i]);

            if (same)
                return true;
        }

        return false;
    }

    // Detaches without deleting: the unique_ptr members still own the component, so it can be
    // shown again with its settings intact. Null and already detached components are accepted,
    // which lets callers hide things that were never made.
    void removeFromParent (juce::Component* child)
    {
        if (child != nullptr && child->getParentComponent() != nullptr)
            child->getParentComponent()->removeChildComponent (child);
    }

    // An icon counts as shown when this tile is its parent, not when it exists, since hidden icons
    // stay allocated.
    bool isShown (const std::unique_ptr<juce::ImageComponent>& icon, const juce::Component& tile)
    {
        return icon != nullptr && icon->getParentComponent() == &tile;
    }
}

//==============================================================================
XNVDeviceGUIComponent::XNVDeviceGUIComponent (XComponent* dataModel)
    : XGUINamedComponent (dataModel),
      physicalDevice (dynamic_cast<XPhysicalDevice*> (dataModel)),
      tileColour (XGUIStyle::getColours().networkTile)
{
    // The cast gives null for a model of another kind. Such a tile has no listener registration
    // and no picture, and the methods below check for null before they use the device.
    if (physicalDevice == nullptr)
        return;

    // Paired with the removal in the destructor, which is skipped once XphysicalDeviceDeleted has
    // cleared the pointer.
    physicalDevice->XaddStatusListener (this);

    std::int32_t size = 0;
    const auto pictureName = physicalDevice->XgetDeviceTypeName();

    // The picture is looked up by the device type name. When there is none, the picture stays
    // invalid, and both painting and getDetailsBottom leave out its space.
    if (const char* data = XEmbeddedResources::XgetNamedResource (pictureName.toRawUTF8(), size); data != nullptr && size > 0)
    {
        picture = juce::ImageCache::getFromMemory (data, size);
        pictureWidth = picture.getWidth();
        pictureHeight = picture.getHeight();
    }

    // Room for the rows and, below them, the icon row.
    minimumHeight = juce::jmax (minimumHeight, getDetailsBottom() + XGUIStyle::getImageHeight (XGUIStyle::SharedImage::muteIcon) + 9);
}

// Depends on the picture being loaded, so the constructor calls it last. With a picture 60 high it
// gives 17 + 66 + 75 = 158, without one 92. The constructor adds the icon height and 9, while
// layOutIconRow puts the icons 7 above the bottom edge, so at that height 2 pixels separate rows
// and icons.
int XNVDeviceGUIComponent::getDetailsBottom() const noexcept
{
    return namePlateBottom + (picture.isValid() ? pictureHeight + 6 : 0) + numDetailRows * detailRowHeight;
}

XNVDeviceGUIComponent::~XNVDeviceGUIComponent()
{
    if (physicalDevice != nullptr)
        physicalDevice->XremoveStatusListener (this);
}

//==============================================================================
void XNVDeviceGUIComponent::XobjectInitialize()
{
    XGUINamedComponent::XobjectInitialize();
    XsetComponentID (0);
    // A missing proxy reads as word 0, so 0 could not serve as the starting value: the first
    // reading would look unchanged and be skipped.
    statusFlags = -1;
    extraFlags = -1;
}

bool XNVDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    // An online device adds nothing here but still returns true, so items a derived tile has
    // already put in the menu are not affected by this result.
    if (getProxy() != nullptr && XisDeviceOnline())
        return true;

    menu.addSeparator();
    menu.addItem (removeDeviceItem, gui (38), true);
    return true;
}

void XNVDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID == removeDeviceItem)
        callTileListeners ([this] (XNVDeviceGUIComponentListener& l) { l.XnvDeviceRemoveRequestHandler (this); });
    else
        XGUINamedComponent::XperformPopupAction (itemID);
}

void XNVDeviceGUIComponent::XobtainDataFromModel()
{
    // The words are polled here as well as on status calls, so a change made while the tile got no
    // call is still picked up. Both paths compare with the same remembered word, so neither
    // applies it twice.
    if (const int word = readStatusWord(); word != statusFlags)
        XupdateStatusFlags (word);

    if (const int word = readExtraWord(); word != extraFlags)
        XupdateExtraFlags (word);

    XGUINamedComponent::XobtainDataFromModel();
}

// Each bit drives one child, and a clear bit takes its child off. A word of 5 (bits 0 and 2) shows
// the busy and muted icons and removes the flashing, recovery and sampling-rate labels.
void XNVDeviceGUIComponent::XupdateStatusFlags (int word)
{
    if (word == statusFlags)
        return;

    statusFlags = word;

    showIcon (busyIcon, XGUIStyle::SharedImage::pleaseWait, 27, isBitSet (word, busyBit));
    showIcon (mutedIcon, XGUIStyle::SharedImage::muteIcon, 28, isBitSet (word, mutedBit));
    showOverlay (flashingLabel, "Flashing", isBitSet (word, flashingBit));
    showOverlay (recoveryLabel, "FW Recovery", isBitSet (word, recoveryModeBit));

    if (isBitSet (word, samplingRateBit))
    {
        if (samplingRateLabel == nullptr)
        {
            samplingRateLabel = std::make_unique<juce::Label> (juce::String(), gui (806));
            samplingRateLabel->setTooltip (hint (185));
            samplingRateLabel->setFont (11.0f);
            samplingRateLabel->setBorderSize ({});
            samplingRateLabel->setColour (juce::Label::textColourId, juce::Colours::white);
            samplingRateLabel->setColour (juce::Label::backgroundColourId, badgeRed);
            samplingRateLabel->setJustificationType (juce::Justification::centred);
        }

        addAndMakeVisible (*samplingRateLabel);
    }
    else
    {
        removeFromParent (samplingRateLabel.get());
    }

    // Newly added children have no bounds yet, and the icon row must close up when the muted icon
    // leaves, so the layout is redone after the changes.
    resized();
}

void XNVDeviceGUIComponent::XupdateExtraFlags (int word)
{
    if (word == extraFlags)
        return;

    extraFlags = word;

    // The bar needs an identity as well as the bit, since its value and text come from there.
    if (isBitSet (word, progressBit) && getProxy() != nullptr && getProxy()->getDeviceIdentity() != nullptr)
    {
        // The bar keeps a reference to progressValue, not a copy. The member must therefore
        // outlive the bar, which its earlier declaration in the class ensures.
        if (progressBar == nullptr)
            progressBar = std::make_unique<juce::ProgressBar> (progressValue);

        // Must follow the creation of the bar, because refreshProgress does nothing without one.
        // Done before the bar is added, so it does not first appear with an old value.
        refreshProgress();
        addAndMakeVisible (*progressBar);
    }
    else
    {
        removeFromParent (progressBar.get());
    }

    resized();
}

//==============================================================================
void XNVDeviceGUIComponent::XaddListener (XNVDeviceGUIComponentListener* listener)
{
    // A listener registered twice is still called once, and one removal is enough to take it off.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XNVDeviceGUIComponent::XremoveListener (XNVDeviceGUIComponentListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

juce::uint64 XNVDeviceGUIComponent::XgetPhysicalDeviceKey() const
{
    // A non-null proxy implies a non-null physicalDevice, because getProxy reads it through that
    // pointer. The check on the proxy therefore covers both.
    return getProxy() != nullptr ? physicalDevice->XgetDeviceKey() : 0;
}

bool XNVDeviceGUIComponent::XisDeviceOnline() const
{
    const auto* proxy = getProxy();
    return proxy != nullptr && proxy->XgetOnlineFlag();
}

juce::String XNVDeviceGUIComponent::XformatAddressText (const XDeviceProxy& proxy)
{
    // Both forms are checked: all-zero bytes or an empty text give an empty row, without the DHCP
    // or fixed suffix standing alone.
    if (isUnreported (proxy.XgetDeviceIP()) || proxy.XgetDeviceIPString().isEmpty())
        return {};

    return proxy.XgetDeviceIPString() + (proxy.XisDeviceDHCP() ? " (DHCP)" : " (FIXED IP)");
}

void XNVDeviceGUIComponent::xnotifyListenersAtPosition (XPhysicalDevice* device, int atX, int atY)
{
    callTileListeners ([device, atX, atY] (XNVDeviceGUIComponentListener& l) { l.XnvDeviceOpenRequestHandler (device, atX, atY); });
}

void XNVDeviceGUIComponent::XcheckDeviceClock()
{
    auto* device = getFamilyDevice();
    const auto* proxy = getFamilyProxy();

    // Both casts must succeed, so devices or proxies outside the family are passed over silently.
    // An offline device is not asked about either.
    if (device != nullptr && proxy != nullptr && proxy->XgetOnlineFlag() && proxy->XcanCheckClock())
        askToSynchroniseClock (*device);
}

void XNVDeviceGUIComponent::askToSynchroniseClock (XHalvoranPhysicalDevice& device)
{
    bool clockIsLater = false;

    // A false result ends the check without a question to the user.
    if (! device.XgetDeviceStatusBits (clockIsLater))
        return;

    if (! XshowQuestionOkCancelBox (message (397) + device.XgetDeviceName() + " -> "
                                    + XUtility::XgetCurrentDateTimeString() + message (398)))
        return;

    // The order matters: the clock command is queued first, and the short-circuit means that no
    // reset is queued if that fails. A failure of either one gives the same log line.
    if (! device.XsyncDeviceClock() || ! device.XremoteResetDevice())
        XUtility::XlogMessage (XUtility::XlogError, "XNVDeviceGUIComponent->XcheckDeviceClock : Device command not queued");
}

//==============================================================================
void XNVDeviceGUIComponent::paint (juce::Graphics& g)
{
    setBorderColour (juce::Colours::transparentBlack);
    XGUINamedComponent::paint (g);

    // Without a physical device painting ends here, before the badge. With a device but no proxy
    // it goes on and shows the offline badge.
    if (physicalDevice == nullptr)
        return;

    // textTop is the running top edge of what is still to be painted. The body starts at it, the
    // picture then moves it down, and paintDetails starts its rows from the result, so these steps
    // cannot be reordered.
    g.setColour (tileColour);
    g.fillRoundedRectangle (juce::Rectangle<int> (3, textTop, getWidth() - 6, getHeight() - textTop - 2).toFloat(), 5.0f);

    if (picture.isValid())
    {
        // Centred over the width less 6: a picture 100 wide in a tile 200 wide starts at (200 -
        // 100 - 6) / 2 = 47.
        g.drawImageAt (picture, (getWidth() - pictureWidth - 6) / 2, textTop + 3);

        if (physicalDevice->isDanteCapable() || dynamic_cast<XDantePhysicalDevice*> (physicalDevice) != nullptr)
        {
            const auto& dante = XGUIStyle::getImage (XGUIStyle::SharedImage::danteIcon);

            if (dante.isValid())
                g.drawImageAt (dante, getWidth() - dante.getWidth() - 3, textTop + 3);
        }

        textTop += pictureHeight + 6;
    }

    if (showDetails)
        paintDetails (g);

    // Read from the proxy at each painting, which is why an online status call needs no more than
    // a repaint.
    const bool online = XisDeviceOnline();
    g.setColour (online ? onlineGreen : badgeRed);
    g.fillRoundedRectangle (5.0f, 3.0f, 30.0f, 13.0f, 5.0f);
    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    TextFitting::draw (g, gui (online ? 25 : 26), juce::Rectangle<int> (6, 3, 26, 13), juce::Justification::centred);
}

void XNVDeviceGUIComponent::paintDetails (juce::Graphics& g)
{
    juce::String mac, ip, modelName;

    if (const auto* proxy = getProxy())
    {
        // Held in a local so that the pointer passed to XmacToString stays valid for the call.
        // Without a proxy the three texts stay empty.
        const auto macBytes = proxy->XgetDeviceMac();
        mac = isUnreported (macBytes) ? juce::String() : XUtility::XmacToString (macBytes.data());
        ip = XformatAddressText (*proxy);
        modelName = proxy->XgetDeviceModelName();
    }

    // Captions and values are matched by index, and the loop runs to numDetailRows. A new row
    // needs an entry in both arrays and a larger constant, which also raises the minimum height.
    const juce::String captions[] = { gui (21), gui (22), gui (23), gui (24), gui (381) };
    const juce::String values[] = { mac, ip, modelName, physicalDevice->XgetManufacturerName(), physicalDevice->XgetFirmwareVersion() };

    g.setFont ((float) detailRowHeight);

    // A Dante device's address, model, maker and firmware come only from Dante
    // monitoring: without it its status stands in their place, in one row (the
    // tooltip tells it whole), not zeros.
    const auto unavailable = getMonitoringUnavailableText();

    for (int row = 0; row < numDetailRows; ++row)
    {
        const int rowY = textTop + row * detailRowHeight;
        const juce::Rectangle<int> valueBox { valueColumnX, rowY, valueColumnWidth(), detailRowHeight };
        g.setColour (labelTextColour);
        TextFitting::draw (g, captions[row], { 3, rowY, labelColumnWidth, detailRowHeight }, juce::Justification::centredRight, 1);

        if (unavailable.isNotEmpty())
        {
            if (row == 0)
            {
                g.setColour (statusColour);
                TextFitting::draw (g, unavailable, valueBox, juce::Justification::centredLeft, 1);
            }
        }
        else
        {
            g.setColour (juce::Colours::white);
            TextFitting::draw (g, values[row], valueBox, juce::Justification::centredLeft, 1);
        }
    }

    // Moves on by four rows, 60 pixels, so textTop ends at the top of the fifth row and not below
    // it. Code that reads it afterwards must count from there.
    textTop += (numDetailRows - 1) * detailRowHeight;
}

juce::String XNVDeviceGUIComponent::getMonitoringUnavailableText() const
{
    // The painted rows and the tooltip both ask here, so they switch to the status text under the
    // same condition.
    return physicalDevice != nullptr && physicalDevice->getFamily() == DiscoveredDevice::Family::dante
               ? physicalDevice->getDanteMonitoringUnavailableText() : juce::String();
}

juce::String XNVDeviceGUIComponent::getTooltip()
{
    const auto unavailable = getMonitoringUnavailableText();
    return unavailable.isNotEmpty() ? unavailable : juce::SettableTooltipClient::getTooltip();
}

int XNVDeviceGUIComponent::valueColumnWidth() const noexcept
{
    // In a tile 200 wide this is 200 - 98 - 6 = 96. Below a width of 104 it is held at 0, so the
    // value box never gets a negative width.
    return juce::jmax (0, getWidth() - valueColumnX - valueColumnRightMargin);
}

void XNVDeviceGUIComponent::paintUpgradeOverlay (juce::Graphics& g) const
{
    // The tile washed out to white, opaque: the notice is not written over the
    // device's details. The name and badge row above it stay readable.
    g.setColour (tileColour.interpolatedWith (juce::Colours::white, 0.7f));
    g.fillRect (getLocalBounds().withTrimmedTop (overlayTop));
    // Below the badge row; the font shrinks from 18 until the notice fits.
    const auto area = getLocalBounds().withTrimmedTop (overlayTop).reduced (2).toFloat();
    juce::AttributedString notice;
    notice.setJustification (juce::Justification::centred);
    notice.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;

    // Tries eleven sizes, 18 down to 8, and stops at the first whose text fits the height in at
    // most ten lines. If none fits, the layout made at size 8 is the one drawn.
    for (float fontHeight = 18.0f; fontHeight >= 8.0f; fontHeight -= 1.0f)
    {
        // Append adds to what is there, so the text of the previous size has to go first.
        // Justification and word wrap are not part of the text and stay set.
        notice.clear();
        notice.append (gui (624), juce::Font (fontHeight), juce::Colours::red);
        layout.createLayout (notice, area.getWidth());

        if (layout.getHeight() <= area.getHeight() && layout.getNumLines() <= 10)
            break;
    }

    // The height is capped at the area, so a notice that fits is centred vertically and one that
    // does not starts at the top edge.
    layout.draw (g, area.withSizeKeepingCentre (area.getWidth(), juce::jmin (area.getHeight(), layout.getHeight())));
}

// Places every child that exists, shown or not, so each must be checked for null. The methods that
// add children call this themselves, since adding a child does not change the tile's size.
void XNVDeviceGUIComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    for (auto* overlay : { flashingLabel.get(), recoveryLabel.get() })
        if (overlay != nullptr)
            overlay->setBounds (0, overlayTop, w, h - overlayTop);

    // Spans x w - 100 to w - 4 on the same line as the data state badge, which ends at 67. The two
    // stay apart from a tile width of 167 up.
    if (samplingRateLabel != nullptr)
        samplingRateLabel->setBounds (w - 100, 19, 96, 13);

    if (busyIcon != nullptr)
    {
        const int iw = XGUIStyle::getImageWidth (XGUIStyle::SharedImage::pleaseWait);
        const int ih = XGUIStyle::getImageHeight (XGUIStyle::SharedImage::pleaseWait);
        busyIcon->setBounds ((w - iw) / 2, (h - ih) / 2, iw, ih);
    }

    layOutIconRow();

    if (dataStateLabel != nullptr)
        dataStateLabel->setBounds (6, 19, 61, 13);

    // Starts right of the online badge, which ends at 35, and ends 3 pixels from the right edge,
    // lying over the name plate row while an operation runs.
    if (progressBar != nullptr)
        progressBar->setBounds (37, 2, w - 40, 15);
}

void XNVDeviceGUIComponent::layOutIconRow()
{
    const int iconY = getHeight() - XGUIStyle::getImageHeight (XGUIStyle::SharedImage::muteIcon) - 7;
    int iconX = 8;

    // The order here is the order on screen, from the left. The entries point to the members
    // because a unique_ptr cannot be copied into the array.
    const std::pair<const std::unique_ptr<juce::ImageComponent>*, XGUIStyle::SharedImage> row[] = {
        { &mutedIcon, XGUIStyle::SharedImage::muteIcon },
        { &clockOkIcon, XGUIStyle::SharedImage::clockOkIcon },
        { &clockWarningIcon, XGUIStyle::SharedImage::clockWarningIcon },
        { &firmwareWarningIcon, XGUIStyle::SharedImage::warningIcon },
        { &firmwareErrorIcon, XGUIStyle::SharedImage::errorIcon },
    };

    for (const auto& [icon, image] : row)
    {
        // Hidden icons take no room. With icons 16 wide, muted sits at 8 and the next one at 24;
        // once muted goes, that next one moves to 8.
        if (! isShown (*icon, *this))
            continue;

        const int iw = XGUIStyle::getImageWidth (image);
        (*icon)->setBounds (iconX, iconY, iw, XGUIStyle::getImageHeight (image));
        iconX += iw;
    }
}

void XNVDeviceGUIComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Item 3 is not handled in this class and goes on to the base from here. The call is virtual,
    // so a derived tile's override sees it first.
    XperformPopupAction (3);
    XGUINamedComponent::mouseDoubleClick (event);
}

//==============================================================================
void XNVDeviceGUIComponent::XphysicalDeviceOnlineStatusChanged (DiscoveredDevice*, juce::uint8)
{
    repaint();
}

void XNVDeviceGUIComponent::XphysicalDeviceLoadStateChanged (DiscoveredDevice*, int dataState)
{
    if (physicalDevice != nullptr)
        updateDataStateBadge (dataState);
}

void XNVDeviceGUIComponent::XphysicalDeviceStatusFlagsChanged (DiscoveredDevice*)
{
    if (physicalDevice == nullptr)
        return;

    if (const int word = readStatusWord(); word != statusFlags)
        XupdateStatusFlags (word);
}

void XNVDeviceGUIComponent::XphysicalDeviceDataStateChanged (DiscoveredDevice*)
{
    if (physicalDevice == nullptr)
        return;

    // Progress reports come with an unchanged word; the bar follows them all.
    refreshProgress();

    if (const int word = readExtraWord(); word != extraFlags)
    {
        XupdateExtraFlags (word);
        repaint();
    }
}

void XNVDeviceGUIComponent::XphysicalDeviceTestStateChanged (DiscoveredDevice*)
{
    repaint();
}

void XNVDeviceGUIComponent::XphysicalDeviceDeleted (DiscoveredDevice*)
{
    // From here on getProxy returns null, the words read as 0, and the destructor no longer
    // touches the device.
    physicalDevice = nullptr;
}

//==============================================================================
void XNVDeviceGUIComponent::updateDataStateBadge (int dataState)
{
    // State 0, which getDataState gives without a proxy, and the ready state both need no badge.
    // No layout follows, because the badge holds no place in the icon row.
    if (dataState == 0 || dataState == dataReady)
    {
        removeFromParent (dataStateLabel.get());
        return;
    }

    if (dataStateLabel == nullptr)
    {
        dataStateLabel = std::make_unique<juce::Label> (juce::String(), gui (784));
        dataStateLabel->setFont (15.0f);
        dataStateLabel->setJustificationType (juce::Justification::centred);
        dataStateLabel->setColour (juce::Label::backgroundColourId, juce::Colours::yellow);
        dataStateLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    }

    if (dataState == dataTcpError)
    {
        bool local = false;

        // Without a proxy the device counts as outside the computer's segment. The answer picks
        // the text and tooltip of the TCP error badge.
        if (const auto* proxy = getProxy())
            local = isInComputerSubnet (proxy->XgetDeviceIP().data(), proxy->XgetDeviceSubnetMask().data());

        dataStateLabel->setText (gui (local ? 782 : 785), juce::dontSendNotification);
        dataStateLabel->setTooltip (hint (local ? 174 : 176));
        dataStateLabel->setColour (juce::Label::backgroundColourId, badgeRed);
        dataStateLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    }
    else if (dataState == dataMissing)
    {
        // The label is reused between states, so text, tooltip and both colours are all set again.
        // Otherwise the red and white of a TCP error would remain.
        dataStateLabel->setText (gui (784), juce::dontSendNotification);
        dataStateLabel->setTooltip (hint (175));
        dataStateLabel->setColour (juce::Label::backgroundColourId, juce::Colours::yellow);
        dataStateLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    }

    addAndMakeVisible (*dataStateLabel);
    resized();
}

// Adds the label without bounds, so the caller must run resized() afterwards. Text and tile colour
// are taken when the label is made, and later calls only show or hide it.
void XNVDeviceGUIComponent::showOverlay (std::unique_ptr<juce::Label>& overlay, const juce::String& text, bool show)
{
    if (! show)
    {
        removeFromParent (overlay.get());
        return;
    }

    if (overlay == nullptr)
    {
        overlay = std::make_unique<juce::Label> (juce::String(), text);
        overlay->setFont (25.0f);
        overlay->setJustificationType (juce::Justification::centred);
        overlay->setColour (juce::Label::textColourId, overlayTextColour);
        // The tile darkened by half, opaque: the word is not written over the details.
        overlay->setColour (juce::Label::backgroundColourId, tileColour.interpolatedWith (juce::Colours::black, 0.5f));
        // The overlay covers the tile below the name row, so clicks must pass through it to reach
        // the tile's own mouse handling.
        overlay->setInterceptsMouseClicks (false, false);
    }

    addAndMakeVisible (*overlay);
}

void XNVDeviceGUIComponent::showIcon (std::unique_ptr<juce::ImageComponent>& icon, XGUIStyle::SharedImage image,
                                      int hintRow, bool show)
{
    if (! show)
    {
        removeFromParent (icon.get());
        return;
    }

    // Image and tooltip are set only on creation, so each icon member must always be used with the
    // same image and hint row. As with the overlays, the caller redoes the layout.
    if (icon == nullptr)
    {
        icon = std::make_unique<juce::ImageComponent>();
        icon->setImage (XGUIStyle::getImage (image));
        icon->setTooltip (hint (hintRow));
    }

    addAndMakeVisible (*icon);
}

void XNVDeviceGUIComponent::refreshProgress()
{
    const auto* proxy = getProxy();

    if (progressBar == nullptr || proxy == nullptr)
        return;

    // The lock is held while the identity is in use, so value and text are taken together. The
    // copy in progressValue lets the bar repaint without the lock.
    const juce::ScopedLock sl (proxy->getIdentityLock());

    if (const auto* identity = proxy->getDeviceIdentity())
    {
        progressValue = identity->XgetProgress();
        progressBar->setTextToDisplay (identity->XgetProgressText());
    }
}

void XNVDeviceGUIComponent::callTileListeners (const std::function<void (XNVDeviceGUIComponentListener&)>& call)
{
    // Re-read the count each time: a listener may leave during its call.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            call (*listeners.getUnchecked (i));
}

//==============================================================================
XHalvoranPhysicalDevice* XNVDeviceGUIComponent::getFamilyDevice() const
{
    return dynamic_cast<XHalvoranPhysicalDevice*> (physicalDevice);
}

XDeviceProxy* XNVDeviceGUIComponent::getProxy() const
{
    return physicalDevice != nullptr ? physicalDevice->getDeviceProxy() : nullptr;
}

XHalvoranDeviceProxy* XNVDeviceGUIComponent::getFamilyProxy() const
{
    return dynamic_cast<XHalvoranDeviceProxy*> (getProxy());
}

int XNVDeviceGUIComponent::getDataState() const
{
    const auto* proxy = getProxy();
    // A proxy without a load state to report and a missing proxy cannot be told apart by callers
    // when the result is 0.
    return proxy != nullptr ? proxy->getLoadState() : 0;
}

int XNVDeviceGUIComponent::readStatusWord() const
{
    const auto* proxy = getProxy();

    if (proxy == nullptr)
        return 0;

    // Taken before the identity is fetched and held until its word is read. A missing proxy or
    // identity gives 0, so the next comparison clears whatever the old word had shown.
    const juce::ScopedLock sl (proxy->getIdentityLock());
    const auto* identity = proxy->getDeviceIdentity();
    return identity != nullptr ? (int) identity->XgetStatusWord() : 0;
}

int XNVDeviceGUIComponent::readExtraWord() const
{
    const auto* proxy = getProxy();

    if (proxy == nullptr)
        return 0;

    // Same locking as readStatusWord, but for the local flags, which drive the progress bar and
    // not the status icons.
    const juce::ScopedLock sl (proxy->getIdentityLock());
    const auto* identity = proxy->getDeviceIdentity();
    return identity != nullptr ? (int) identity->XgetLocalFlags() : 0;
}
