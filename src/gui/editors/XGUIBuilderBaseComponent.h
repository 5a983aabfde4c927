#pragma once

#include "foundation/ReentrantListenerList.h"
#include "gui/editors/XGUIBuilderComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of the protocol builder widgets: a component bound to one record
    of a protocol description that writes every accepted change straight into
    it, and reports to its owner through builder listeners. Every widget is
    itself a builder listener, so a widget hosting others registers itself with
    them.

    A widget lays itself out in XupdateLayout; when the size that gives differs
    from the current one it takes it (keeping its position) and sends the size
    notification. Message thread only.
*/
class XGUIBuilderBaseComponent : public XGUIBuilderComponentListener,
                                 public juce::Component
{
public:
    /** Adds the listener unless it is null or already present. */
    void XaddBuilderListener (XGUIBuilderComponentListener* listener);
    void XremoveBuilderListener (XGUIBuilderComponentListener* listener);

    /** Runs XupdateLayout. */
    virtual void XrefreshLayout();

    /** Places the child controls and works out the widget's size. */
    virtual void XupdateLayout() = 0;

    /** Colours every builder widget uses. */
    static constexpr juce::uint32 labelTextColour = 0xff323232;
    static constexpr juce::uint32 choiceTextColour = 0xff000000;
    static constexpr juce::uint32 builtBoxColour = 0xffeeeeee;
    static constexpr juce::uint32 enabledBoxColour = 0xffededed;
    static constexpr juce::uint32 disabledBoxColour = 0xffaaaaaa;
    static constexpr juce::uint32 warningBoxColour = 0xffffc0cb;

protected:
    void xnotifySizeChanged();
    void xnotifyParameterKeyDefinitionChanged();
    void xnotifyParameterKeyValueChanged();
    void xnotifyFieldKindChanged();

    /** Takes the size, keeping the position, and notifies; nothing when it is already that size. */
    void xapplySize (int width, int height);

    /** A right-aligned label in the builder colours, made a visible child. */
    void xaddLabel (juce::Label& label, const juce::String& text);
    /** A choice in the builder colours, with this widget's listener, made a visible child. */
    void xaddChoice (juce::ComboBox& choice, juce::ComboBox::Listener* listener);
    /** Gives a text box or choice the background colour. */
    static void xsetBackground (juce::Component& box, juce::uint32 colour);

private:
    ReentrantListenerList<XGUIBuilderComponentListener> listeners;
};
