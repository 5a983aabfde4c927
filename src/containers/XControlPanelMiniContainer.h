#pragma once

#include "containers/XControlPanelContainer.h"

class XHalvoranMiniPanelConfig;

/**
    The panel of a compact mini (button) panel device: the common control
    panel without a password row, saved as "MINI_PANEL" (kind bit 5), whose
    layout comes from an embedded resource that the device names, and which
    compiles its mini controls into the device's 15360-byte panel image.

    Owner and thread as for the common panel. Compile failures raise the
    caller's level (1 warning, 2 error; the worse level is kept) and add a
    line to its message text.
*/
class XControlPanelMiniContainer : public XControlPanelContainer
{
public:
    static constexpr int kindBit = 5;

    XControlPanelMiniContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The common panel's rows without row 70. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Loads the panel from the "MINI_PANEL" element of the resource's
        document; false, logged, when the resource is no XML or lacks it. */
    bool XloadContainerXMLFromResource (const juce::String& resourceName) override;

    /** Builds the mini panel's image (container slot 20): the image is
        cleared to 0xFF, then each mini control among the children, in child
        order, is re-addressed with the tables and writes its records.

        Without an image: level 2, message 71, "MINI0001" and a line feed;
        false. A control that fails: level 2, message 76 and a line feed;
        false. A control met once the image is full is left out: logged, and
        the level becomes at least 1 (warning). */
    virtual bool XcompileMiniPanelData (const DeviceRemapTables& tables, XHalvoranMiniPanelConfig* image,
                                        int& level, juce::String& errorText);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPanelMiniContainer)
};
