/*
 * Gives the loaders one way to read an element from either a JUCE tree or a pugixml tree. Each
 * method branches on xml: when it is set the JUCE element answers, otherwise the node pointer is
 * wrapped in a temporary pugixml handle. The iterators carry the same pair of possibilities, and
 * the returned names and values point into the tree, not into copies.
 */
#include "model/DefinitionElement.h"

#include "model/XDefinitionAttributes.h"

#include <pugixml.hpp>

namespace
{
    juce::String textOf (const char* utf8)
    {
        return juce::String::fromUTF8 (utf8);
    }

    // Builds the JUCE copy depth first, one recursion level per nested element. The release call
    // passes each finished child to its parent, which then owns it.
    std::unique_ptr<juce::XmlElement> copyElement (pugi::xml_node element)
    {
        auto copy = std::make_unique<juce::XmlElement> (textOf (element.name()));

        // The first attribute of a name is the one a lookup finds, in either tree.
        for (auto attribute : element.attributes())
            if (! copy->hasAttribute (attribute.name()))
                copy->setAttribute (juce::Identifier (textOf (attribute.name())), textOf (attribute.value()));

        for (auto child : element.children())
        {
            // Nodes other than elements become text elements holding their value, so a CDATA
            // section and ordinary text end up the same.
            if (child.type() == pugi::node_element)
                copy->addChildElement (copyElement (child).release());
            else
                copy->addChildElement (juce::XmlElement::createTextElement (textOf (child.value())));
        }

        return copy;
    }
}

// Text children have an empty tag in both trees, and pugixml also gives an empty name for a null
// node, so neither needs a test of its own here.
bool DefinitionElement::hasTagName (const char* name) const
{
    return XDefinitionAttributes::namesMatchIgnoringCase (xml != nullptr ? xml->getTagName().toRawUTF8()
                                                                         : pugi::xml_node (node).name(),
                                                          name);
}

const char* DefinitionElement::findAttribute (const char* name) const
{
    if (xml == nullptr)
    {
        const auto attribute = pugi::xml_node (node).attribute (name);
        // An attribute that is present but empty gives "", not null; callers use that difference
        // to choose defaults.
        return attribute ? attribute.value() : nullptr;
    }

    // Must stay a reference: the pointer returned below belongs to the string stored in the
    // element, and a local copy would leave it dangling.
    const auto& value = xml->getStringAttribute (juce::StringRef (name));

    // An empty value and an absent attribute read alike; only then is the second walk needed.
    if (value.isEmpty() && ! xml->hasAttribute (juce::StringRef (name)))
        return nullptr;

    return value.toRawUTF8();
}

juce::String DefinitionElement::getText (const char* name) const
{
    if (xml != nullptr)
        return xml->getStringAttribute (juce::StringRef (name));

    const auto* value = findAttribute (name);
    return value != nullptr ? textOf (value) : juce::String();
}

//==============================================================================
DefinitionElement::Attribute DefinitionElement::AttributeIterator::operator*() const
{
    if (xml != nullptr)
        return { xml->getAttributeName (index).toRawUTF8(), xml->getAttributeValue (index).toRawUTF8() };

    const pugi::xml_attribute current (attribute);
    return { current.name(), current.value() };
}

DefinitionElement::AttributeIterator& DefinitionElement::AttributeIterator::operator++()
{
    // Only the position of the tree in use moves. In a pugixml tree the step after the last
    // attribute gives null, which is what the end iterator holds.
    if (xml != nullptr)
        ++index;
    else
        attribute = pugi::xml_attribute (attribute).next_attribute().internal_object();

    return *this;
}

DefinitionElement::ChildIterator& DefinitionElement::ChildIterator::operator++()
{
    // Goes to the next sibling of whatever kind; after the last one the pointer is null and equals
    // the default-constructed end.
    if (child.xml != nullptr)
        child.xml = child.xml->getNextElement();
    else
        child.node = pugi::xml_node (child.node).next_sibling().internal_object();

    return *this;
}

DefinitionElement::Range<DefinitionElement::AttributeIterator> DefinitionElement::getAttributes() const
{
    // The JUCE range ends at the attribute count, the pugixml range at a null attribute. An
    // element without attributes gives equal ends in both cases, so a loop does not start. The
    // comparison ignores xml, so only iterators of the same range may be compared.
    if (xml != nullptr)
        return { { xml, 0, nullptr }, { xml, xml->getNumAttributes(), nullptr } };

    return { { nullptr, 0, pugi::xml_node (node).first_attribute().internal_object() }, { nullptr, 0, nullptr } };
}

DefinitionElement::Range<DefinitionElement::ChildIterator> DefinitionElement::getChildren() const
{
    DefinitionElement first, last;

    if (xml != nullptr)
        first.xml = xml->getFirstChildElement();
    else
        first.node = pugi::xml_node (node).first_child().internal_object();

    return { ChildIterator (first), ChildIterator (last) };
}

std::unique_ptr<juce::XmlElement> DefinitionElement::createXmlElement() const
{
    // Either branch yields a deep copy that the caller owns and may change or keep after the
    // source tree is gone.
    return xml != nullptr ? std::make_unique<juce::XmlElement> (*xml) : copyElement (pugi::xml_node (node));
}
