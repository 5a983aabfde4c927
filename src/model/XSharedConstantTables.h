#pragma once

#include "model/XObjectXMLNames.h"

#include <juce_core/juce_core.h>

#include <array>
#include <iterator>
#include <vector>

/**
    The constant texts and small tables that the object model, the containers
    and the devices share: which child elements each container and device
    accepts, device default texts, the Dante manufacturer icons, IO kind names,
    the IO element-name tables of connectivity components, the canvas sizes of
    control panels, the web-panel asset files, schedule type names, the label
    placeholders and band labels of expanded controls, default colour names, the
    owner names of the two CPU modules and a few separators.

    Everything is constant from before the application starts to after it ends:
    usable from any thread without a lock. Nothing here logs or fails.
*/
namespace XSharedConstants
{
    /** True when the list holds the name (exact, case-sensitive). */
    template <size_t size>
    bool XlistContains (const char* const (&list)[size], const juce::String& name) noexcept
    {
        for (const auto* entry : list)
            if (name == entry)
                return true;

        return false;
    }

    //==============================================================================
    // Child elements a container creates when it reads its element; any other
    // child is skipped.
    namespace E = XObjectXMLNames::Elements;

    inline constexpr const char* XprojectChildElements[] =
    {
        E::component, E::halvoranDevice, E::plexpadMiniDevice, E::plexpadTouchDevice, E::plexpadPCDevice,
        E::halvoranSiteMasterDevice, E::danteDevice, E::genericDevice, E::plexconDevice, E::dravikDSPDevice,
        E::dravikControlDevice, E::pelmaDevice
    };

    /** The DSP and control schematics and every control panel (touch, PC, web,
        mini, CAN, expandable, rack control, wall panel). */
    inline constexpr const char* XcomponentChildElements[]                = { E::component };
    inline constexpr const char* XprojectPresetChildElements[]            = { E::projectPreset };
    inline constexpr const char* XprojectScheduleChildElements[]          = { E::scheduleObject };
    inline constexpr const char* XprojectThirdPartyControlChildElements[] = { E::thirdPartyControlObject };
    inline constexpr const char* XprojectWebServerChildElements[]         = { E::webPanel };
    inline constexpr const char* XcanControllerChildElements[]            = { E::canPanel };

    //==============================================================================
    // Child containers a device accepts.
    /** Every device without a list of its own below. */
    inline constexpr const char* XdeviceChildContainers[] =
    {
        E::schematic, E::miniPanel, E::touchPanel, E::pcPanel, E::webServer, E::thirdPartyControl,
        E::scheduler, E::dravikPanel, E::expandablePanel
    };

    inline constexpr const char* XhalvoranDSPDeviceChildContainers[]   = { E::schematic };
    inline constexpr const char* XhalvoranMiniDeviceChildContainers[]  = { E::miniPanel };
    inline constexpr const char* XhalvoranPCDeviceChildContainers[]    = { E::pcPanel };
    inline constexpr const char* XhalvoranTouchDeviceChildContainers[] = { E::touchPanel };
    inline constexpr const char* XhalvoranSMDeviceChildContainers[]    = { E::webServer, E::scheduler, E::thirdPartyControl };
    inline constexpr const char* XdravikDSPDeviceChildContainers[]     = { E::schematic };
    inline constexpr const char* XdravikControlDeviceChildContainers[] = { E::dravikPanel };
    inline constexpr const char* XpelmaDeviceChildContainers[]         = { E::pelmaPanel };

    //==============================================================================
    // Device default texts.
    /** Manufacturer of a device when nothing better is known. */
    inline constexpr const char* XunknownManufacturer = "Unknown";
    /** Manufacturer of the maker's own devices when neither definition nor proxy gives one. */
    inline constexpr const char* XmakerManufacturer = "Tavrin";
    /** Icon resource of a device without an icon of its own. */
    inline constexpr const char* XdefaultDeviceIcon = "device_default_png";
    /** The first panel page of a new panel device and of the multi-page panel editor. */
    inline constexpr const char* XfirstPanelPageName = "Page 1";

    //==============================================================================
    /** One row of the Dante manufacturer icon table: the 8 identifier bytes in
        memory order and the icon resource name. */
    struct XDanteManufacturerIcon
    {
        std::array<juce::uint8, 8> identifier;
        const char* iconName;
    };

    constexpr int XnumDanteManufacturerIcons = 9;

    /** The rows, in the order they are compared. */
    const std::array<XDanteManufacturerIcon, XnumDanteManufacturerIcons>& XgetDanteManufacturerIcons() noexcept;

    /** The icon of the first row whose identifier equals the two 32-bit words,
        or an empty text when none does (an all-zero identifier never matches).
        Word 0 holds bytes 0 to 3 and word 1 bytes 4 to 7 of the identifier,
        each read little-endian, the way the identifier lies in memory. */
    juce::String XgetDanteManufacturerIconName (juce::uint32 word0, juce::uint32 word1) noexcept;

    //==============================================================================
    constexpr int XnumIOKinds = 20;

    /** The name of each IO kind code, as bills of material and generated card
        points show it. */
    inline constexpr const char* XioKindNames[XnumIOKinds] =
    {
        "Audio", "Logic", "Dante", "Net Logic", "Audio", "Logic", "Control", "Net Control", "Control", "Network",
        "RS232", "RS485", "POT", "Dante Detail", "H/W Audio", "H/W Logic", "H/W Control", "Controller Logic",
        "Controller Numeric", "Controller Byte Stream"
    };

    //==============================================================================
    /** How a child element of a connectivity component is read. */
    enum class XIOElementKind
    {
        notAnIOPoint,
        inputPoint,     ///< named in the input or the both-directions table
        outputPoint
    };

    /** The element names of the IO points of one family of connectivity
        components: inputs, outputs and points of both directions, all three
        compared only below the one length. A null entry matches nothing. */
    struct XIOElementNameTables
    {
        static constexpr int XmaxLength = 9;

        std::array<const char*, XmaxLength> inputs;
        std::array<const char*, XmaxLength> outputs;
        std::array<const char*, XmaxLength> inputsAndOutputs;
        int length;

        /** Looks a child element's name up: entry k of the input and the
            both-directions table, then entry k of the output table, for each k
            below the length. */
        XIOElementKind XfindElementKind (const juce::String& elementName) const noexcept;
    };

    /** DSP modules and compilable DSP modules (the both-directions table holds six names). */
    const XIOElementNameTables& XgetDSPModuleIOElementNames() noexcept;
    /** CTL modules and CTL blocks. */
    const XIOElementNameTables& XgetControlLogicIOElementNames() noexcept;
    /** System-view components. */
    const XIOElementNameTables& XgetSystemComponentIOElementNames() noexcept;
    /** Devices of every family (the same names as system-view components). */
    const XIOElementNameTables& XgetDeviceIOElementNames() noexcept;

    /** The IO kind code of the point class whose elements carry the name (an
        input, output or both-directions element of any family: "SA_OUT"
        gives 4, "PA_IN" 14, "CB_INOUT" 19); -1 for any other name. The class
        of kind k has the type identifier 280000 + k. */
    int XgetIOKindOfPointElement (const juce::String& elementName) noexcept;

    //==============================================================================
    // Canvas sizes of control panels: default width and height and the choice
    // of screens.
    struct XPanelCanvasSize
    {
        int width;
        int height;
    };

    /** Every panel that does not install a list of its own. */
    inline constexpr XPanelCanvasSize XdefaultPanelCanvasSize { 800, 600 };
    inline constexpr const char* XdefaultPanelSizeNames[] = { "800 x 600", "1000 x 750", "1200 x 900" };

    inline constexpr XPanelCanvasSize XtouchPanelCanvasSize { 800, 430 };
    inline constexpr const char* XtouchPanelSizeNames[] = { "800 x 430" };

    /** The rack control panel ("Landsacpe" as the panel files have it). */
    inline constexpr XPanelCanvasSize XdravikPanelCanvasSize { 656, 369 };
    inline constexpr const char* XdravikPanelSizeNames[] =
    {
        "Lumora50 Landscape", "Lumora80 Landscape", "Lumora50 Portrait", "Lumora80 Portrait",
        "Plexpad Touch Landscape", "iPhone 4 Landscape", "iPhone 4 Portrait", "iPhone Landsacpe",
        "iPhone Portrait", "iPad Landscape", "iPad Portrait", "800 x 480", "1024 x 620", "1024 x 768"
    };

    //==============================================================================
    // The web-panel asset files: the site-manager device pushes them with its
    // pages, and every page links the style sheets and scripts among them.
    inline constexpr const char* XwebStylesFolder = "styles";
    inline constexpr const char* XwebJavascriptFolder = "javascript";
    inline constexpr const char* XwebCgiFolder = "cgi";

    /** The pictures the style sheets show, in the styles folder. */
    inline constexpr const char* webPictureFiles[] =
    {
        "Dial10X.png", "Dial1X.png", "Dial5X.png", "DialDown.png", "DialUp.png", "HMeterMask.png",
        "HorizontalThumb.png", "Image.png", "RotateThumb.png", "ToggleButtonOff.png", "ToggleButtonOn.png",
        "VerticalThumb.png", "VMeterMask.png"
    };

    /** The style sheet of the home page and of every page's header; a page links it first. */
    inline constexpr const char* webHomeStyleSheet = "XHome.css";

    /** The script every page loads first, before its object list. */
    inline constexpr const char* webCoreScript = "XBaseCore.js";

    /** The kinds of page items, in the order a page links them: each has its
        style sheet (the kind and ".css", in the styles folder) and its script
        (the kind and ".js", in the javascript folder). */
    inline constexpr const char* webItemKinds[] =
    {
        "XSlider", "XLabel", "XButton", "XMeter", "XImage", "XOption", "XTextDial", "XPresetButton", "XRectangle",
        "XLed"
    };

    /** The server pages, in the cgi folder. */
    inline constexpr const char* XwebCgiFiles[] =
    {
        "XDSPRead.php", "XDSPReadPage.php", "XDSPUpdate.php", "XDSPWrite.php", "XLogin.php"
    };

    /** One asset file and the folder of the site it goes into. */
    struct WebAssetFile
    {
        juce::String folder, name;

        /** Where the file lies in the site: the folder, "/" and the name. */
        juce::String getSitePath() const    { return folder + "/" + name; }
    };

    /** Every asset file of the lists above, with its folder: the styles folder's
        pictures, home style sheet and item style sheets, the javascript folder's
        core script and item scripts, then the server pages. */
    std::vector<WebAssetFile> getWebAssetFiles();

    //==============================================================================
    /** Indexed by a schedule object's "TYPE" (0 to 4). */
    inline constexpr const char* XscheduleTypeNames[] = { "OneTime", "Daily", "Weekly", "Monthly", "Yearly" };

    //==============================================================================
    // Label templates of controls that the expandable panel expands per channel.
    inline constexpr const char* XinputNamePlaceholder = "#i";
    inline constexpr const char* XoutputNamePlaceholder = "#o";
    inline constexpr const char* XbandNumberPlaceholder = "#f";
    /** Only a template that is exactly this gets the band's centre frequency. */
    inline constexpr const char* XbandFrequencyPlaceholder = "#GEQFrequency";

    constexpr int XnumBandLabels = 31;

    /** The one-third-octave centre frequencies from 20 Hz to 20 kHz. */
    inline constexpr const char* XbandLabels[XnumBandLabels] =
    {
        "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200", "250", "315", "400", "500",
        "630", "800", "1K", "1.25K", "1.6K", "2K", "2.5K", "3.15K", "4K", "5K", "6.3K", "8K", "10K", "12.5K",
        "16K", "20K"
    };

    /** The centre-frequency label of band n (from 0) of a graphic equaliser: entry
        n with 31 bands, 2n + 1 with 15, 3n + 2 with 10, entry 0 with any other
        band count. Empty for a band outside 0 to bandCount - 1. */
    juce::String XgetBandLabel (int bandCount, int band);

    //==============================================================================
    // Colour names.
    /** Defaults of a sizable component's COMP_COLOR, TEXT_COLOR and BORDER_COLOR. */
    inline constexpr const char* XdefaultComponentColour = "black";
    inline constexpr const char* XdefaultTextColour = "white";
    inline constexpr const char* XdefaultBorderColour = "darkslategrey";
    /** Default BG_COLOR of a control panel. */
    inline constexpr const char* XdefaultPanelBackgroundColour = "transparentBlack";
    inline constexpr const char* XtransparentBlack = "transparentBlack";
    inline constexpr const char* XtransparentWhite = "transparentWhite";
    inline constexpr const char* Xtransparent = "transparent";

    //==============================================================================
    // Owner names of the CPU module in DSP parameter bindings.
    inline constexpr const char* XcompactCPUOwnerName = "CPU____0";
    inline constexpr const char* XrackCPUOwnerName = "DRVCPU_0";

    /** The owner name a binding takes for a device of a DSP type: the compact CPU
        owner becomes the rack one for DSP type 1, the rack CPU owner the compact
        one for any other type (0, or none listed); other owners stay. */
    juce::String XgetCPUOwnerNameForDSPType (const juce::String& owner, int dspType);

    //==============================================================================
    // Separators.
    /** Separates, and quotes, the option texts of wall-panel controls and dial option lists. */
    inline constexpr const char* XoptionSeparator = ",";
    inline constexpr const char* XoptionQuote = "'";
    /** Joins values in the netlist parameter texts of CTL and DSP modules. */
    inline constexpr const char* XvalueSeparator = " ";
}
