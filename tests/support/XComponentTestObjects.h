#pragma once

#include "foundation/XXmlText.h"
#include "model/XBaseObject.h"
#include "model/XObjectClassRegistry.h"
#include "model/XObjectXMLNames.h"

#include <juce_events/juce_events.h>

#include <memory>

/**
    Helpers for tests of the component chain and the containers (header only;
    the test program links the model library).
*/

/** A class of the component chain that writes its whole element, as the
    concrete classes do: "\n<COMPONENT", the attributes and ">" (with the
    children of a container), "\n</COMPONENT>". */
template <typename Base>
class XWholeElement : public Base
{
public:
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override
    {
        using namespace XObjectXMLNames;

        return XUtility::XwriteStringToStream (juce::String (Framing::elementStart) + Elements::component, stream)
            && Base::XsaveXML (stream, flag1, flag2, flag3)
            && XUtility::XwriteStringToStream (juce::String (Framing::endTagStart) + Elements::component
                                                   + Framing::endTagEnd, stream);
    }
};

/** Counts the change messages delivered to it. */
class XChangeCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        ++count;
        lastSource = source;
    }

    int count = 0;
    juce::ChangeBroadcaster* lastSource = nullptr;
};

/** A creator for classes made without arguments. */
template <typename ObjectType>
XObjectClassRegistry::XCreator makePlainCreator()
{
    return [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return std::make_unique<ObjectType>(); };
}

/** An object made by the factory, as the class it was registered as; null
    when the factory made nothing or something else. */
template <typename ObjectType>
std::unique_ptr<ObjectType> createObjectAs (int typeID, XBaseObject* parent = nullptr)
{
    auto created = XBaseObject::XcreateObject (typeID, parent);

    if (dynamic_cast<ObjectType*> (created.get()) == nullptr)
        return {};

    return std::unique_ptr<ObjectType> (dynamic_cast<ObjectType*> (created.release()));
}

/** What the object's attribute writer writes. */
inline juce::String savedAttributes (const XBaseObject& object)
{
    juce::MemoryOutputStream stream;
    object.XsaveXMLAttribute (stream, false, false);
    return stream.toString();
}

/** What the object's element writer writes. */
inline juce::String savedElement (const XBaseObject& object)
{
    juce::MemoryOutputStream stream;
    object.XsaveXML (stream, true, false, false);
    return stream.toString();
}

/** A COMPONENT element with the given attribute text (and children). */
inline std::unique_ptr<juce::XmlElement> componentElement (const juce::String& attributes,
                                                           const juce::String& content = {})
{
    return juce::parseXML ("<COMPONENT" + attributes + ">" + content + "</COMPONENT>");
}
