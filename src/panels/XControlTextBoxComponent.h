#pragma once

#include "panels/XControlBaseComponent.h"

/**
    A panel control whose value is shown and entered as text; its web entry
    has no kind or name line and the markup of a lamp.

    Owned by its panel container; message thread only. A clone into another
    class is logged; a refused write ends the export with false.
*/
class XControlTextBoxComponent : public XControlBaseComponent
{
public:
    XControlTextBoxComponent();
    ~XControlTextBoxComponent() override;

    /** The control's defaults; 100 x 30, unavailable. */
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** Room for a short value: 40 x 20. */
    juce::Point<int> getSmallestSize() const override;

    /** The entry head, the control's fields, the end, then the markup. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlTextBoxComponent)
};

//==============================================================================
/**
    A text box of the control schematic: the value type of the entered text
    (TEXT_VT) and whether it is converted from hexadecimal (HEX_CONV), both
    saved only when not 0. Its widget reads them.

    It has no web entry: a page that holds it shows nothing for it.
    Owned by its panel container; message thread only; a clone into another
    class is logged.
*/
class XControlCTLTextBoxComponent : public XControlBaseComponent
{
public:
    XControlCTLTextBoxComponent();
    ~XControlCTLTextBoxComponent() override;

    /** Both integers 0, then the control's defaults; 100 x 30, unavailable. */
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;

    /** Writes nothing; true. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    int getTextValueType() const noexcept                   { return textValueType; }
    int getHexConversion() const noexcept                   { return hexConversion; }
    void setTextValueType (int type) noexcept               { textValueType = type; }
    void setHexConversion (int conversion) noexcept         { hexConversion = conversion; }

private:
    int textValueType = 0;
    int hexConversion = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlCTLTextBoxComponent)
};

//==============================================================================
/**
    A text editor of the control schematic with one flag, whether its widget
    loads a file (LOAD_FILE="TRUE"). A new editor has it set; an element
    without the attribute reads it cleared.

    It has no web entry. Owned by its panel container; message thread only;
    a clone into another class is logged.
*/
class XControlCTLTextEditorComponent : public XControlBaseComponent
{
public:
    XControlCTLTextEditorComponent();
    ~XControlCTLTextEditorComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;

    /** Room for the script and its buttons: 200 x 200. */
    juce::Point<int> getSmallestSize() const override;

    /** Writes nothing; true. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    bool isLoadFile() const noexcept                        { return loadFile; }
    void setLoadFile (bool shouldLoad) noexcept             { loadFile = shouldLoad; }

private:
    bool loadFile = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlCTLTextEditorComponent)
};

//==============================================================================
/**
    The button that updates a project preset; the model holds nothing of its
    own, its widget does the work. It has no web entry.

    Owned by its panel container; message thread only.
*/
class XControlPresetUpdateComponent : public XControlBaseComponent
{
public:
    XControlPresetUpdateComponent();
    ~XControlPresetUpdateComponent() override;

    /** Writes nothing; true. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPresetUpdateComponent)
};
