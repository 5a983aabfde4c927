#pragma once

#include "schematic/XCompilableLink.h"

/**
    The link kinds of DSP modules and control-logic blocks. Each is a
    compilable link that writes its own element: a line break, "<" and the
    kind's element name, the link's attributes, ">", a line break, "</", the
    name and ">". Nothing else sets them apart; which kind a loaded link is
    comes from its DEF_ID, not from the element's name.

    Owned by their source points; message thread only. A failed write ends
    the save with false.
*/
class CompilableLinkKind : public XCompilableLink
{
public:
    /** The kind's element name (a constant of XObjectXMLNames::Elements). */
    explicit CompilableLinkKind (const char* elementName);

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    const char* getElementName() const noexcept  { return element; }

private:
    const char* element;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompilableLinkKind)
};

/** A link between audio points of DSP modules (290000, "LA_LNK"). */
class XLocalAudioLink final : public CompilableLinkKind
{
public:
    static constexpr int typeID = 290000;
    XLocalAudioLink();
};

/** A link between logic points of DSP modules (290001, "LL_LNK"). */
class XLocalLogicLink final : public CompilableLinkKind
{
public:
    static constexpr int typeID = 290001;
    XLocalLogicLink();
};

/** A link between control points of DSP modules (290006, "LC_LNK"). */
class XLocalControlLink final : public CompilableLinkKind
{
public:
    static constexpr int typeID = 290006;
    XLocalControlLink();
};

/** A link between logic points of control-logic blocks (290014, "CL_LNK"). */
class XCtlLogicLink final : public CompilableLinkKind
{
public:
    static constexpr int typeID = 290014;
    XCtlLogicLink();
};

/** A link between numeric points of control-logic blocks (290015, "CN_LNK"). */
class XCtlNumericLink final : public CompilableLinkKind
{
public:
    static constexpr int typeID = 290015;
    XCtlNumericLink();
};

/** A link between byte-stream points of control-logic blocks (290016, "CB_LNK"). */
class XCtlByteStreamLink final : public CompilableLinkKind
{
public:
    static constexpr int typeID = 290016;
    XCtlByteStreamLink();
};
