#pragma once

#include "containers/XBaseContainer.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlBaseComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/**
    A web page that holds every kind of control and drawing of the component
    library, bound to shipped module parameters of one DSP device: the page
    the browser tests open and the application's picture of it draws, so the
    two can be compared. Header only; needs the shipped definitions loaded.
*/
namespace EveryKindWebPage
{
    constexpr juce::uint64 dspDeviceKey = 0x0000A0B0C0D0E0ull;

    /** A shipped module parameter a control is bound to, and the range it gives. */
    struct Binding
    {
        const char* module;
        int parameter;
        int minimum, maximum;
    };

    constexpr Binding gain { "Trim___0", 0, -1000, 120 };       // dB in tenths
    constexpr Binding mute { "Trim___0", 1, 0, 1 };
    constexpr Binding level { "Level__0", 0, -1000, 200 };      // a meter level
    constexpr Binding source { "Router_0", 0, 0, 64 };

    /** The key by which the pages and their server pages name a bound parameter. */
    inline juce::String keyOf (const Binding& binding, int module)
    {
        return "0x" + juce::String::toHexString ((juce::int64) dspDeviceKey).toUpperCase().paddedLeft ('0', 12)
             + ":3:" + juce::String (module) + ":0:0:" + juce::String (binding.parameter);
    }

    /** Binds the control to the parameter of the module numbered `module` on the DSP device. */
    inline bool bind (XControlBaseComponent& control, const Binding& binding, int module)
    {
        auto id = std::make_unique<XDSPTavrinParameterID>();
        id->XsetModuleName (binding.module);
        id->XsetParamID ((juce::uint8) binding.parameter);
        id->XsetModType (3);
        id->XsetComponentID ((juce::uint16) module);
        id->XsetDeviceID (dspDeviceKey);
        id->XgetUniqueKey();
        std::unique_ptr<XDSPParameterID> bound (id.release());
        return control.XupdateDSPParameterCache (bound);
    }

    /** One item of the page: its definition, kind attributes, geometry and binding. */
    struct Item
    {
        const char* kind;       // the kind word the page's script entry carries
        int typeID;
        const char* attributes;
        int x, y, width, height;
        const Binding* binding;
    };

    inline const std::vector<Item> items {
        { "Dial",                   112000, "DIAL_TYPE=\"1\"",  10, 300,  70, 110, &gain },
        { "VerticalSlider",         112000, "DIAL_TYPE=\"2\"",  90,  10,  50, 160, &gain },
        { "HorizontalSlider",       112000, "DIAL_TYPE=\"3\"", 150,  10, 200,  40, &gain },
        { "TextDial",               112000, "DIAL_TYPE=\"4\"", 150,  60,  80,  60, &gain },
        { "UpDownDial",             112000, "DIAL_TYPE=\"5\"", 240,  60,  50,  80, &gain },
        { "UpDownScaleDial",        112000, "DIAL_TYPE=\"6\"", 300,  60,  90,  80, &gain },
        { "OptionDial",             112000, "DIAL_TYPE=\"7\"", 150, 150, 120,  30, &source },
        { "CompactDial",            112000, "DIAL_TYPE=\"8\"", 400,  60,  60,  60, &gain },
        { "VerticalSimpleSlider",   112000, "DIAL_TYPE=\"9\" KNOB_COLOR=\"WhiteSmoke\" RAIL_COLOR=\"LightSteelBlue\"",
                                                               470,  10,  40, 160, &gain },
        { "HorizontalSimpleSlider", 112000, "DIAL_TYPE=\"10\"", 520,  10, 180,  36, &gain },
        { "SimpleDial",             112000, "DIAL_TYPE=\"11\" KNOB_COLOR=\"Gold\"",
                                                               520,  60,  70, 100, &gain },
        { "ActionButton",           112017, "BUTTON_TYPE=\"1\" BUTTON_TEXT=\"Mute\" VALUE=\"1\"",
                                                                10, 190,  70,  40, &mute },
        { "ToggleButton",           112005, "BUTTON_TYPE=\"4\" BUTTON_TEXT=\"Off\" BUTTON_ON_TEXT=\"On\"",
                                                                90, 190,  70,  40, &mute },
        { "ToggleColorButton",      112019, "BUTTON_TYPE=\"5\" BUTTON_TEXT=\"Zone\" COMP_COLOR=\"Orange\"",
                                                               170, 190,  70,  40, &mute },
        { "ToggleRoundButton",      112018, "BUTTON_TYPE=\"6\" BUTTON_TEXT=\"A\"",
                                                               250, 190,  40,  40, &mute },
        { "PresetButton",           112012, "PRESET_ID=\"3\" PRESET_NAME=\"Evening\"",
                                                               300, 190,  90,  40, &source },
        { "VerticalMeter",          112003, "METER_TYPE=\"1\"", 600,  60,  40, 160, &level },
        { "HorizontalPeakMeter",    112008, "METER_TYPE=\"4\"", 280, 150, 180,  40, &level },
        { "Led",                    112006, "THRESHOLD=\"-200\" LED_COLOR=\"Red\"",
                                                               400, 190,  90,  30, &level },
        { "",                       116004, "",                 500, 190,  90,  30, &gain },       // the text box
        { "Label",                  112100, "LABEL_TEXT=\"Front of house\" F_SIZE=\"14\"",
                                                                10, 240, 150,  24, nullptr },
        { "SolidRectangle",         112102, "FILL_AREA=\"TRUE\" COMP_COLOR=\"DarkSlateBlue\" LINE_THICKNESS=\"2\"",
                                                               170, 240,  80,  40, nullptr },
        { "Ellipse",                112104, "LINE_THICKNESS=\"2\" BORDER_COLOR=\"Silver\"",
                                                               260, 240,  60,  40, nullptr },
        { "Line",                   112103, "LINE_THICKNESS=\"3\" BORDER_COLOR=\"Silver\"",
                                                               330, 250, 100,  20, nullptr },
        { "Image",                  112101, "",                 440, 240,  60,  40, nullptr },
        { "PageButton",             112016, "BUTTON_TYPE=\"1\" PAGE_NAME=\"Web Panel\" NAME=\"Again\"",
                                                               510, 240,  80,  40, nullptr },
    };

    /** The image item's picture: a small teal PNG, in base 64. */
    inline juce::String pictureData()
    {
        juce::Image picture (juce::Image::RGB, 12, 8, true);
        picture.clear (picture.getBounds(), juce::Colours::teal);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (picture, png);
        return png.getMemoryBlock().toBase64Encoding();
    }

    /** The item made for the page as a project file holds it, numbered `module` (its component and its
        module), bound when it has a binding; null when it cannot be made or loaded. */
    inline std::unique_ptr<XBaseObject> makeItem (const Item& item, int module, XBaseContainer& page)
    {
        const auto text = "<COMPONENT DEF_ID=\"" + juce::String (item.typeID) + "\" COMP_ID=\"" + juce::String (module)
                        + "\" X=\"" + juce::String (item.x) + "\" Y=\"" + juce::String (item.y)
                        + "\" WIDTH=\"" + juce::String (item.width) + "\" HEIGHT=\"" + juce::String (item.height)
                        + "\" " + item.attributes
                        + (item.typeID == 112101 ? " IMAGE=\"picture.png\" IMAGE_DATA=\"" + pictureData() + "\"" : "")
                        + "></COMPONENT>";
        const auto element = juce::parseXML (text);
        auto created = XBaseObject::XcreateObject (item.typeID, dynamic_cast<XBaseObject*> (&page));

        if (element == nullptr || created == nullptr || ! created->XloadXML (*element))
            return {};

        if (item.binding != nullptr)
        {
            auto* control = dynamic_cast<XControlBaseComponent*> (created.get());

            if (control == nullptr || ! bind (*control, *item.binding, module))
                return {};
        }

        return created;
    }
}
